// Waiting for a child while signals sent to this process alone reach it, none
// lost, and everything put back afterwards.
#include "system/signal_passing.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "system/child.h"

namespace {

// Runs `script` through `/bin/sh -c`, with "sh" as its argument zero. The child's start gets only
// the address of `passing`, so the object must live at least until `start_child` returns.
sys::StartedChild start(const sys::SignalPassing& passing, const std::string& script) {
    sys::ChildSpec child_start;
    child_start.path = "/bin/sh";
    child_start.arguments = {"sh", "-c", script};
    child_start.passing = &passing;
    return sys::start_child(child_start);
}

// EXPECT rather than ASSERT, because the fatal form needs a function that returns void.
sys::Ended wait_for(const sys::SignalPassing& passing, pid_t child) {
    sys::Ended ended;
    EXPECT_TRUE(passing.wait(child, ended));
    return ended;
}

TEST(SignalPassing, ASignalSentToThisProcessEndsTheChildInstead) {
    for (const bool before_start : {false, true}) {
        const sys::SignalPassing passing({SIGINT, SIGQUIT}, {SIGTERM, SIGHUP}, false);
        if (before_start) {
            raise(SIGTERM);  // blocked until the child is known: kept, not lost
        }
        // `exec` makes sleep take over the shell's pid, so the signal reaches sleep itself. If it
        // got lost, the sleep would end by itself after 30 seconds and the checks would fail
        // instead of hanging.
        const sys::StartedChild child = start(passing, "exec sleep 30");
        ASSERT_GT(child.pid, 0);
        passing.start(child.pid);
        if (!before_start) {
            kill(getpid(), SIGTERM);
        }
        const sys::Ended ended = wait_for(passing, child.pid);
        EXPECT_EQ(ended.signal, SIGTERM) << "sent before the start: " << before_start;
        EXPECT_EQ(sys::SignalPassing::received(), SIGTERM);
    }
}

sigset_t blocked_now() {
    sigset_t mask;
    // With a null new set the call only reads the mask.
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

void (*handler_of(int signal_number))(int) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

TEST(SignalPassing, InterruptsAreLeftToTheChildAndEverythingIsPutBackAfterwards) {
    const sigset_t mask_before = blocked_now();
    {
        // The inner block ends this object's life before the checks below look at what it left
        // behind.
        const sys::SignalPassing passing({SIGINT, SIGQUIT}, {SIGTERM, SIGHUP}, false);
        raise(SIGINT);  // ignored here
        // `$$` is the shell's own pid. Were SIGINT still ignored in the child, it would go on to
        // `exit 5` and no signal would be reported.
        const sys::StartedChild child = start(passing, "kill -INT $$; exit 5");
        ASSERT_GT(child.pid, 0);
        passing.start(child.pid);
        EXPECT_EQ(wait_for(passing, child.pid).signal, SIGINT) << "the child has Ctrl+C's default";
        EXPECT_EQ(sys::SignalPassing::received(), 0);
    }
    for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
        EXPECT_EQ(handler_of(number), SIG_DFL) << number;
    }
    const sigset_t mask_after = blocked_now();
    for (const int number : {SIGTERM, SIGHUP}) {
        EXPECT_EQ(sigismember(&mask_after, number), sigismember(&mask_before, number)) << number;
    }
}

TEST(SignalPassing, ASignalThisProcessWasStartedIgnoringStaysIgnoredWhenAsked) {
    // Set before the object is built, so that it finds SIGHUP ignored.
    signal(SIGHUP, SIG_IGN);
    for (const bool keep_ignored : {true, false}) {
        const sys::SignalPassing passing({}, {SIGTERM, SIGHUP}, keep_ignored);
        EXPECT_TRUE(passing.was_ignored(SIGHUP));
        EXPECT_FALSE(passing.was_ignored(SIGTERM));
        EXPECT_EQ(handler_of(SIGHUP) == SIG_IGN, keep_ignored);
    }
    // Holds after the pass with `keep_ignored` false too, where the handler had been replaced
    // meanwhile.
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    signal(SIGHUP, SIG_DFL);
}

}  // namespace
