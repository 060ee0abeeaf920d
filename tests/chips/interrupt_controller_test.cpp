// The interrupt controller's IRQ 0: its request, its service and its mask.
#include "platform/host/chips/interrupt_controller.h"

#include <gtest/gtest.h>

namespace {

void Out(host::InterruptController& pic, uint16_t port, uint8_t value)
{
    ASSERT_TRUE(host::InterruptControllerPortOut(pic, port, value));
}

uint8_t In(const host::InterruptController& pic, uint16_t port)
{
    uint8_t value = 0;
    EXPECT_TRUE(host::InterruptControllerPortIn(pic, port, value));
    return value;
}

TEST(InterruptController, ARequestIsReadyAndTakingItPutsItInService)
{
    host::InterruptController pic;
    EXPECT_FALSE(host::InterruptControllerReady(pic));
    host::InterruptControllerRequest(pic);
    host::InterruptControllerRequest(pic); // one request at most waits
    EXPECT_EQ(In(pic, 0x20), 1);           // the request register
    EXPECT_TRUE(host::InterruptControllerReady(pic));
    host::InterruptControllerAcknowledge(pic);
    EXPECT_TRUE(pic.inService);
    EXPECT_EQ(In(pic, 0x20), 0);
    EXPECT_FALSE(host::InterruptControllerReady(pic));
}

// The next request waits for the end of the one in service, however it is ended.
class EndOfInterruptTest : public testing::TestWithParam<uint8_t> {};

TEST_P(EndOfInterruptTest, LetsTheNextRequestThrough)
{
    host::InterruptController pic;
    host::InterruptControllerRequest(pic);
    host::InterruptControllerAcknowledge(pic);
    host::InterruptControllerRequest(pic);
    EXPECT_FALSE(host::InterruptControllerReady(pic));
    Out(pic, 0x20, GetParam());
    EXPECT_TRUE(host::InterruptControllerReady(pic));
}

INSTANTIATE_TEST_SUITE_P(Commands, EndOfInterruptTest, testing::Values(0x20, 0x60),
                         [](const testing::TestParamInfo<uint8_t>& one) {
                             return one.param == 0x20 ? "NonSpecific" : "SpecificForIrq0";
                         });

TEST(InterruptController, OtherCommandsEndNothing)
{
    host::InterruptController pic;
    host::InterruptControllerRequest(pic);
    host::InterruptControllerAcknowledge(pic);
    host::InterruptControllerRequest(pic);
    Out(pic, 0x20, 0x61); // the specific end of IRQ 1
    Out(pic, 0x20, 0x0B); // read the in-service register next
    EXPECT_FALSE(host::InterruptControllerReady(pic));
}

TEST(InterruptController, MaskBitZeroHoldsTheRequestBack)
{
    host::InterruptController pic;
    host::InterruptControllerRequest(pic);
    Out(pic, 0x21, 0x01);
    EXPECT_EQ(In(pic, 0x21), 0x01);
    EXPECT_FALSE(host::InterruptControllerReady(pic));
    Out(pic, 0x21, 0xFE); // every other line masked: IRQ 0 comes through
    EXPECT_TRUE(host::InterruptControllerReady(pic));
}

TEST(InterruptController, OtherPortsAreNotTheControllers)
{
    host::InterruptController pic;
    uint8_t value = 0;
    EXPECT_FALSE(host::InterruptControllerPortOut(pic, 0xA0, 0x20));
    EXPECT_FALSE(host::InterruptControllerPortIn(pic, 0x22, value));
}

} // namespace
