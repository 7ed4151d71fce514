#include "cli/Interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t interruptFlag = 0;

extern "C" void raiseFlag(int) { interruptFlag = 1; }

} // namespace

void catchInterrupt(bool restartCalls)
{
    struct sigaction action {};
    action.sa_handler = raiseFlag;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restartCalls ? SA_RESTART : 0;
    // A closed terminal (SIGHUP) stops the work as Ctrl-C does.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
}

bool interrupted() { return interruptFlag != 0; }
