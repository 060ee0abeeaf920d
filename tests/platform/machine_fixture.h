// A freshly booted virtual PC for every test, quiet on standard output.
#pragma once
#include <gtest/gtest.h>

#include "platform/host/machine/fault_controls.h"
#include "platform/host/machine/machine.h"

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { host::ResetMachine(Config()); }
    virtual host::MachineConfig Config()
    {
        host::MachineConfig config;
        config.echoConsole = false;
        return config;
    }
};

constexpr uint64_t kMillisecond = 1'000'000;
constexpr uint64_t kSecond = 1'000'000'000;
