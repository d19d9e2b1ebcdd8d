/*
 * Checks LiveWait, which runs a work function off the caller's thread while that thread keeps
 * handling events, and hands the work a Post that queues closures back onto the caller. The tests
 * check these points: posts run on the caller in order before Run returns, and held-back input
 * arrives after the call. A close request, as judged by the hook set with SetCloseRequestTest,
 * gets through at once and triggers the cancel callback. Exceptions reach the caller, timers fire,
 * and a nested Run raises.
 */
#include "components/ftp/LiveWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <stdexcept>
#include <thread>
#include <vector>

using ::testing::ElementsAre;

namespace {

class LiveWaitTest : public ::testing::Test {
protected:
    QObject context; // on the test's (the application's) thread
    // wait is tied to context, whose thread is the caller Run works for; context is declared
    // first, so it outlives wait.
    LiveWait wait{&context};
};

TEST_F(LiveWaitTest, WorkRunsOffTheCallerAndPostsRunOnItInOrderBeforeReturn) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    std::vector<int> seen;
    bool postsOnCaller = true;
    wait.Run([&](const LiveWait::Post& post) {
        worker = std::this_thread::get_id();
        for (int i = 1; i <= 3; ++i)
            post([&, i] {
                // The flag stays false once any post runs on another thread, so a single stray
                // post fails the check.
                postsOnCaller = postsOnCaller && std::this_thread::get_id() == caller;
                seen.push_back(i);
            });
    });
    EXPECT_NE(worker, caller);
    EXPECT_THAT(seen, ElementsAre(1, 2, 3));
    EXPECT_TRUE(postsOnCaller);
}

// A custom event stands for user input (one type of it, a key press) in a
// test without a window.
class Key : public QEvent {
public:
    explicit Key(int code)
        : QEvent(QEvent::KeyPress)
        , code(code) {}
    // Returning a Key keeps the code in a copied event, which a plain QEvent copy would drop.
    Key* clone() const override { return new Key(*this); }
    int code;
};

class Receiver : public QObject {
public:
    std::vector<int> keys;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return QObject::event(e);
        // Only Key objects are posted as KeyPress events in these tests, so the downcast holds.
        keys.push_back(static_cast<Key*>(e)->code);
        return true;
    }
};

// Input during a call waits until the call is over, in order; a close request
// goes through at once and cancels the work, which then ends early.
TEST_F(LiveWaitTest, InputWaitsForTheCallButACloseRequestCancelsIt) {
    constexpr int kClose = 27;
    // Only the event carrying kClose counts as a close request; keys 1 and 2 are ordinary input
    // that must wait.
    LiveWait::SetCloseRequestTest([](QObject*, QEvent* e) {
        return e->type() == QEvent::KeyPress && static_cast<Key*>(e)->code == kClose;
    });
    Receiver window;
    std::vector<int> seenDuringTheCall;
    std::atomic<bool> cancelled{false};
    // The zero timer fires only once the caller's loop runs inside Run, so all three keys are
    // posted while the call is in progress.
    QTimer::singleShot(0, &window, [&] {
        QCoreApplication::postEvent(&window, new Key(1));
        QCoreApplication::postEvent(&window, new Key(2));
        QCoreApplication::postEvent(&window, new Key(kClose));
    });
    const auto start = std::chrono::steady_clock::now();
    wait.Run(
        [&](const LiveWait::Post& post) {
            // The work spins until cancel sets the flag; the ten-second limit keeps the test from
            // hanging if cancel never comes.
            while (!cancelled &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            post([&] { seenDuringTheCall = window.keys; });
        },
        [&] { cancelled = true; });
    // The hook is set on the class, so clearing it keeps it out of later tests.
    LiveWait::SetCloseRequestTest(nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(seenDuringTheCall, std::vector<int>{kClose});
    QCoreApplication::processEvents();
    // processEvents delivers the held keys 1 and 2 after kClose, in the order they were posted.
    EXPECT_THAT(window.keys, ElementsAre(kClose, 1, 2));
}

TEST_F(LiveWaitTest, WhatTheWorkRaisesReachesTheCallerAndTheWorkerGoesOn) {
    EXPECT_THROW(wait.Run([](const LiveWait::Post&) { throw std::runtime_error("lost line"); }),
                 std::runtime_error);
    bool ran = false;
    wait.Run([&](const LiveWait::Post&) { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(LiveWaitTest, TimersRunWhileTheCallWaits) {
    // The work ends once a timer of the waiting thread has fired (or, should
    // the thread not be live, after a long while).
    std::atomic<bool> fired{false};
    QObject thisTest; // the timer goes with the test, fired or not
    QTimer::singleShot(0, &thisTest, [&] { fired = true; });
    wait.Run([&](const LiveWait::Post&) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fired && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    });
    EXPECT_TRUE(fired);
}

TEST_F(LiveWaitTest, ACallFromInsideAnotherRaisesAndTheOuterOneFinishes) {
    bool innerRaised = false, outerDone = false;
    wait.Run([&](const LiveWait::Post& post) {
        post([&] {
            try {
                // Run is already active on this thread, so the nested call throws logic_error,
                // which the post catches; the outer work still ends.
                wait.Run([](const LiveWait::Post&) {});
            } catch (const std::logic_error&) {
                innerRaised = true;
            }
        });
        outerDone = true;
    });
    EXPECT_TRUE(innerRaised);
    EXPECT_TRUE(outerDone);
}

TEST(LiveWait, FromAnotherThreadTheWorkRunsInPlace) {
    QObject context;
    LiveWait wait(&context);
    std::thread::id ranOn, postedOn, other;
    // t does not own context, so Run runs both the work and its post directly on t.
    std::thread t([&] {
        other = std::this_thread::get_id();
        wait.Run([&](const LiveWait::Post& post) {
            ranOn = std::this_thread::get_id();
            post([&] { postedOn = std::this_thread::get_id(); });
        });
    });
    t.join();
    EXPECT_EQ(ranOn, other);
    EXPECT_EQ(postedOn, other);
}

TEST(LiveWait, GoesAwayCleanlyWithAndWithoutAWorker) {
    QObject context;
    { LiveWait unused(&context); }
    bool ran = false;
    {
        LiveWait used(&context);
        used.Run([&](const LiveWait::Post&) { ran = true; });
    }
    EXPECT_TRUE(ran);
}

} // namespace
