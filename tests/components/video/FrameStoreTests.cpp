/*
 * Checks FrameStore's contract: Reset starts a connection and returns its epoch, Put keeps only
 * the newest frame of the current epoch and returns true when a notice should go out,
 * AcknowledgeNotice lets the next notice through, MarkLost stops a connection until the next
 * Reset, and Fresh with MarkSaved tells a frame not yet used from the one last saved.
 */
#include "components/video/FrameStore.h"

#include <gmock/gmock.h>

namespace {

// A width by 1 frame of zeros; its width is what tells the frames apart.
VideoFrame Frame(int width) {
    return VideoFrame::FromPixels(width, 1, std::vector<uint8_t>(width * 4u, 0));
}

TEST(FrameStore, KeepsOnlyTheNewestFrameAndNotifiesOnceUntilAcknowledged) {
    FrameStore store;
    const uint64_t epoch = store.Reset();
    EXPECT_TRUE(store.Put(epoch, Frame(1)));
    EXPECT_FALSE(store.Put(epoch, Frame(2))) << "a notice is already waiting";
    EXPECT_FALSE(store.Put(epoch, Frame(3)));
    EXPECT_EQ(store.Latest()->width, 3);
    store.AcknowledgeNotice();
    EXPECT_TRUE(store.Put(epoch, Frame(4)));
}

TEST(FrameStore, RefusesFramesOfAnEarlierConnection) {
    FrameStore store;
    const uint64_t old = store.Reset();
    ASSERT_TRUE(store.Put(old, Frame(1)));
    const uint64_t current = store.Reset();
    EXPECT_EQ(store.Latest(), nullptr) << "a reconnection starts without a picture";
    // Clears the notice from the first Put, so the false from Put(old) shows the old epoch is
    // refused rather than that a notice is waiting.
    store.AcknowledgeNotice();
    EXPECT_FALSE(store.Put(old, Frame(2)));
    EXPECT_FALSE(store.MarkLost(old, "late error of the old device"));
    EXPECT_EQ(store.Latest(), nullptr);
    EXPECT_FALSE(store.IsLost());
    EXPECT_TRUE(store.Put(current, Frame(5)));
    EXPECT_EQ(store.Latest()->width, 5);
}

TEST(FrameStore, ALostSignalTakesNoMoreFramesUntilReset) {
    FrameStore store;
    const uint64_t epoch = store.Reset();
    store.Put(epoch, Frame(1));
    // Acknowledged first, so the true from MarkLost comes from the loss itself.
    store.AcknowledgeNotice();
    EXPECT_TRUE(store.MarkLost(epoch, "unplugged"));
    EXPECT_TRUE(store.IsLost());
    EXPECT_EQ(store.LostReason(), "unplugged");
    EXPECT_FALSE(store.Put(epoch, Frame(2)));
    store.Reset();
    EXPECT_FALSE(store.IsLost());
}

TEST(FrameStore, AFrameIsFreshOnlyWhenNewerThanTheOneUsed) {
    FrameStore store;
    const uint64_t epoch = store.Reset();
    EXPECT_EQ(store.Fresh(), nullptr);
    store.Put(epoch, Frame(1));
    ASSERT_NE(store.Fresh(), nullptr);
    store.MarkSaved(store.Latest()->sequence);
    EXPECT_EQ(store.Fresh(), nullptr) << "the same picture must not count as new";
    EXPECT_NE(store.Latest(), nullptr);
    store.Put(epoch, Frame(2));
    ASSERT_NE(store.Fresh(), nullptr);
    EXPECT_EQ(store.Fresh()->width, 2);
    // Every frame is newer than sequence 0, so the latest frame counts as fresh again.
    store.MarkSaved(0);
    EXPECT_NE(store.Fresh(), nullptr);
}

TEST(FrameStore, AnUnwatchedPictureNotifiesOnlyItsFirstFrameANewSizeAndALoss) {
    FrameStore store;
    store.NotifyEveryFrame(false);
    const uint64_t epoch = store.Reset();
    EXPECT_TRUE(store.Put(epoch, Frame(1))) << "the first frame of a connection";
    store.AcknowledgeNotice();
    EXPECT_FALSE(store.Put(epoch, Frame(1)));
    EXPECT_FALSE(store.Put(epoch, Frame(1)));
    // Three Puts since the Reset give sequence 3: frames are stored even when they raise no
    // notice.
    EXPECT_EQ(store.Latest()->sequence, 3u) << "frames are kept all the same";
    EXPECT_TRUE(store.Put(epoch, Frame(2))) << "a new size";
    store.AcknowledgeNotice();
    EXPECT_FALSE(store.Put(epoch, Frame(2)));
    store.NotifyEveryFrame(true);
    // With every frame notified again, a frame of an unchanged size notifies once more.
    EXPECT_TRUE(store.Put(epoch, Frame(2))) << "watched again";
    store.AcknowledgeNotice();
    store.NotifyEveryFrame(false);
    // A loss notifies even while frames do not.
    EXPECT_TRUE(store.MarkLost(epoch, "unplugged"));
    store.AcknowledgeNotice();
    const uint64_t next = store.Reset();
    // The first frame of a new epoch notifies although its size matches the last one.
    EXPECT_TRUE(store.Put(next, Frame(2))) << "the first frame of the next connection";
}

} // namespace
