// DesktopProgram: the desktop program from its command line to its exit
// status. It stands in for the phone: it sets up the folders, the view (a
// window, or an offscreen picture when headless), the sound output and the
// host activity, starts the game the way the phone's start-up does (init
// hook, GL context attributes, launching finished) and runs the frame loop.
//
// Exit status: 0 after a normal end (window closed, --seconds reached, the
// game ended), 1 when start-up failed or a screenshot or scene dump that was
// asked for could not be made, 2 for a bad command line or input script.
#pragma once
#include <string>
#include <vector>

namespace platform {

class LaunchOptions;

class DesktopProgram {
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitUsage = 2;

    /// The whole program: argv[0] is the program name.
    static int main(int argc, char** argv);
    /// The program for options already parsed (tests and benchmarks run it in-process).
    static int run(const LaunchOptions& options);
};

}  // namespace platform
