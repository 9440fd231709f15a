/*
 * Checks a bounded queue of object pointers: first that a full one refuses a push and takes it
 * once a pop has made room, then that removal takes one entry or all entries of an object and
 * keeps the others in order.
 */
#include "Object/kbObjectFiFo.h"

#include <gtest/gtest.h>

#include "Object/kbObject.h"

TEST(ObjectFiFoTest, BoundRefusesWithATraceAndAcceptsAfterPop)
{
    kbObjectFiFo queue(2);
    kbObject a;
    kbObject b;
    kbObject c;
    EXPECT_TRUE(queue.Push(&a));
    EXPECT_TRUE(queue.Push(&b));
    // Capturing starts just before the refused push, so the text compared is that push's alone.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(queue.Push(&c));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FiFo is Full!\n");
    EXPECT_EQ(queue.Pop(), &a);
    EXPECT_TRUE(queue.Push(&c));
    EXPECT_EQ(queue.Pop(), &b);
    EXPECT_EQ(queue.Pop(), &c);
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(ObjectFiFoTest, RemoveFirstOrAllEntriesOfAnObject)
{
    kbObjectFiFo queue(10);
    kbObject a;
    kbObject b;
    queue.Push(&a);
    queue.Push(&b);
    queue.Push(&a);
    queue.Remove(&a, false);
    EXPECT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.Pop(), &b);
    EXPECT_EQ(queue.Pop(), &a); // the later entry stayed
    queue.Push(&a);
    queue.Push(&b);
    queue.Push(&a);
    // From a, b, a this leaves just b.
    queue.Remove(&a, true);
    EXPECT_EQ(queue.GetCount(), 1u);
    queue.Remove(&a, true); // not queued: nothing changes
    EXPECT_EQ(queue.GetCount(), 1u);
    queue.Clear();
    EXPECT_EQ(queue.Pop(), nullptr);
}
