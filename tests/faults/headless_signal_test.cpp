// A signal from outside to the zorv executable at a chosen moment of a headless run. The
// script dumps the display into a named pipe that holds less than a dump, so the run stands
// still at that moment until the test reads: the test looks at the run's folder, sends the
// signal, lets the run go on, and the run ends at its next step with status 130 and nothing
// left behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "program_run.h"

namespace faults {
namespace {

struct HeadlessSignalCase {
    const char* name;
    int signal;
    const char* script; // ends with the shot to the pipe
    const char* filesAtTheSignal;
};

const HeadlessSignalCase kHeadlessSignalCases[] = {
    {"InterruptInTheFadeIn", SIGINT, "wait 600\ndump pipe.dump\n", "pipe.dump zorv.dat"},
    {"TerminateInTheReveal", SIGTERM, "wait 2000\ndump pipe.dump\n", "pipe.dump zorv.dat"},
    {"InterruptInTheForm", SIGINT,
     "wait 3000\nkey enter\nwait 200\ntype Racer\nkey enter\nwait 100\ndump pipe.dump\n",
     "*.$$$ pipe.dump zorv.dat"},
    {"TerminateInTheFadeOut", SIGTERM, "wait 3000\nkey esc\nwait 2000\ndump pipe.dump\n",
     "pipe.dump zorv.dat"},
};

class HeadlessSignalTest : public ProgramRunTest,
                           public testing::WithParamInterface<HeadlessSignalCase> {};

TEST_P(HeadlessSignalTest, EndsWith130AndLeavesNothing)
{
    const HeadlessSignalCase& signalCase = GetParam();
    std::ofstream("script.txt") << signalCase.script;
    ASSERT_EQ(mkfifo("pipe.dump", 0600), 0);
    // Open at both ends, so that neither side waits for the other to open; a page of room, less
    // than any dump (4,000 text cells or 64,000 pixels, then the 768 DAC bytes).
    const int pipe = open("pipe.dump", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    ASSERT_GT(fcntl(pipe, F_SETPIPE_SZ, 4096), 0);
    const pid_t zorv = fork();
    ASSERT_GE(zorv, 0);
    if (zorv == 0) {
        setenv("BLASTER", "A220 I5 D1 T4", 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execl(ZORV_BINARY_DIR "/zorv", "zorv", "--headless", "--script", "script.txt", "--wav",
              "run.wav", static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // A full pipe: the run stands still in the dump.
    int waiting = 0;
    int status = 0;
    while (ioctl(pipe, FIONREAD, &waiting) == 0 && waiting < 4096) {
        ASSERT_EQ(waitpid(zorv, &status, WNOHANG), 0) << "the run ended before its dump";
        usleep(1000);
    }
    std::set<std::string> files = Files();
    files.erase("script.txt");
    files.erase("run.wav");
    EXPECT_EQ(Joined(files), signalCase.filesAtTheSignal);
    kill(zorv, signalCase.signal);
    char buffer[4096];
    pid_t ended = 0;
    while ((ended = waitpid(zorv, &status, WNOHANG)) == 0) {
        if (read(pipe, buffer, sizeof buffer) <= 0)
            usleep(1000);
    }
    close(pipe);
    ASSERT_EQ(ended, zorv);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(Files(), (std::set<std::string>{"pipe.dump", "run.wav", "script.txt", "zorv.dat"}));
    // The capture was written on the way out: a header and the sound up to the signal.
    EXPECT_GT(std::filesystem::file_size("run.wav"), 44u);
}

INSTANTIATE_TEST_SUITE_P(Moments, HeadlessSignalTest, testing::ValuesIn(kHeadlessSignalCases),
                         [](const testing::TestParamInfo<HeadlessSignalCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace faults
