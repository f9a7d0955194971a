// Data blocks, reported faults, pacing, fences, ownership and statistics.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Tests/GfxDeviceThreaded/ThreadedTestSupport.h"

// Each test compares the bytes an update takes in the ring with a hand-made sum, which shows how
// the data travelled. The tests differ only in size, flags and whether a list is being recorded.
class DataBlockTest : public ThreadedClientTest
{
protected:
    // Bytes an UpdateVertexBuffer of `size` bytes adds to the ring.
    uint32_t UpdateBytes(uint32_t size, uint32_t flags)
    {
        // `size` must be at least 1, because the check further down reads the byte at `size - 1`.
        VertexBuffer* buffer = client->CreateVertexBuffer();
        std::vector<uint8_t> data(size, 0x5A);
        // The published position is a running total over all laps, not an offset into the ring, so
        // the difference below stays right even when the write position wraps in between.
        const uint32_t from = Stream().GetWriterPublishedPosition();
        client->UpdateVertexBuffer(buffer, kGfxBufferUsageStatic, 0, size, data.data(), flags);
        const uint32_t written = Stream().GetWriterPublishedPosition() - from;
        // The update has to publish by itself: nothing here calls Publish, yet the worker must
        // have read everything before its buffer is looked at.
        EXPECT_TRUE(ReaderCaughtUp());
        VertexBuffer* real = static_cast<ThreadedVertexBuffer*>(buffer)->realBuffer;
        EXPECT_EQ(real->GetBufferSize(), size);
        // Reading only the last byte is enough to notice a copy that stopped early, for instance
        // one that lost the final 1-byte chunk.
        uint8_t* contents = static_cast<uint8_t*>(Real().BeginVertexBufferWrite(real, size - 1, 1));
        EXPECT_NE(contents, nullptr);
        if (contents != nullptr)
        {
            EXPECT_EQ(*contents, 0x5A);
        }
        client->DeleteVertexBuffer(buffer);
        return written;
    }
};

TEST_F(DataBlockTest, HalfTheRingTravelsInPlace)
{
    MakeThreadless();
    // The expected sum is the id cell, the command header and the data itself, with no chunk
    // markers. This is the largest size that still goes in one piece; one byte more takes the
    // chunked path of the next test.
    EXPECT_EQ(UpdateBytes(4194304, 0), 4u + sizeof(GfxCmdUpdateBuffer) + 4194304u);
}

TEST_F(DataBlockTest, MoreThanHalfTheRingIsStreamedInChunks)
{
    MakeThreadless();
    // The size cell, 1024 full chunks and one of 1 byte padded to 4, each with its marker.
    const uint32_t streamed = 4 + 1024 * (4096 + 4) + (4 + 4);
    // 4194305 is 1024 * 4096 + 1, so the last chunk holds a single byte. `streamed` comes to
    // 4198412, which is 4107 bytes more than the data: 1026 cells of size and markers plus 3 bytes
    // of padding.
    EXPECT_EQ(UpdateBytes(4194305, 0), 4u + sizeof(GfxCmdUpdateBuffer) + streamed);
}

TEST_F(DataBlockTest, ByPointerSendsOneAddress)
{
    MakeThreadless();
    // With flag 1 the cost no longer depends on the size. The worker reads through the address, so
    // the data has to stay alive until the command has run; the vector in UpdateBytes does.
    EXPECT_EQ(UpdateBytes(4194305, 1), 4u + sizeof(GfxCmdUpdateBuffer) + sizeof(void*));
}

TEST_F(DataBlockTest, RecordedBlocksStayInPlace)
{
    MakeThreadless();
    // Created before recording starts, so that the list holds the update alone and its size can be
    // predicted.
    VertexBuffer* buffer = client->CreateVertexBuffer();
    std::vector<uint8_t> data(4194305, 0x33);
    ASSERT_TRUE(client->BeginRecording());
    // The same 4194305 bytes that are cut into chunks outside a recording. A list is kept as one
    // block of memory, so here they are expected without markers.
    client->UpdateVertexBuffer(buffer, kGfxBufferUsageStatic, 0, data.size(), data.data(), 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list, nullptr));
    // id, header, the block padded to 4, then the end of the list.
    EXPECT_EQ(list->GetData().size(), 4u + sizeof(GfxCmdUpdateBuffer) + 4194308u + 4u);
    EXPECT_TRUE(ReaderCaughtUp());
    // No publish was called after EndRecording, so this also shows that ending the recording runs
    // the commands it captured.
    EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(buffer)->realBuffer->GetBufferSize(), data.size());
    list->Release();
    client->DeleteVertexBuffer(buffer);
}

class FaultTest : public ThreadedClientTest
{
};

TEST_F(FaultTest, UnhandledIdsAreReportedAndReadingGoesOn)
{
    MakeThreadless();
    // Numbers inside the range of ids, at its edges and far outside it. Their low bytes all
    // differ, so the viewport width set after each one cannot be mistaken for that of an earlier
    // round.
    const int unhandled[] = {10002, 10008, 10103, 10120, 10125, 10128, 10136, 10156, 10157, 10000, 10165, -1, 0};
    // The previous command, from the table's jump and from the draws' own
    // compares ahead of it.
    struct Previous
    {
        DeviceCommandId id;
        void (*send)(GfxDeviceClient& client);
    };
    const Previous previous[] = {
        {kGfxCmd_DisableScissor, [](GfxDeviceClient& c) { c.DisableScissor(); }},
        {kGfxCmd_SetWorldMatrix, [](GfxDeviceClient& c) { c.SetWorldMatrix(Matrix4x4f()); }},
        {kGfxCmd_AddDrawCallStats, [](GfxDeviceClient& c) { c.AddDrawCallStats(2, 4, 1); }},
    };
    for (const Previous& before : previous)
    {
        for (int id : unhandled)
        {
            CapturedConsole console;
            before.send(*client);
            // Only the id cell is written, with no payload. The worker must skip exactly that
            // cell, or it would take part of the following viewport command for an id.
            client->WriteCommand(static_cast<DeviceCommandId>(id));
            // The low byte makes a width that is never negative: 10002 gives 18 and -1 gives 255.
            client->SetViewport(RectInt(0, 0, id & 0xFF, 1));
            client->Publish();
            const std::string expected =
                "Gfx command not handled: " + std::to_string(id) + " (Last command: " + std::to_string(before.id) + ")";
            EXPECT_TRUE(console.Contains(expected.c_str())) << id << ": " << console.Text();
            // The next cell was read as the next command.
            EXPECT_EQ(Real().GetViewport().width, id & 0xFF) << id;
            EXPECT_TRUE(ReaderCaughtUp());
        }
        // The viewport was the last command of the loop, so the command is sent again to see its
        // own id recorded after a normal run.
        before.send(*client);
        client->Publish();
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), int(before.id));
    }
}

TEST_F(FaultTest, WritesPastABufferAreRefusedAndTheEdgeIsAccepted)
{
    MakeThreadless();
    struct Case
    {
        bool indices;
        uint32_t offset;
        uint32_t size;
        bool accepted;
    };
    // The real buffers hold 16 bytes. 12 + 8 ends at 20 and is refused, 8 + 8 ends exactly at 16
    // and is accepted, and 17 + 1 already starts past the end.
    const Case cases[] = {{false, 12, 8, false}, {false, 8, 8, true}, {false, 20, 0, true},
                          {true, 10, 8, false}, {true, 0, 16, true}, {true, 17, 1, false}};
    for (const Case& c : cases)
    {
        CapturedConsole console;
        uint8_t zeros[16] = {};
        GfxBuffer* real = nullptr;
        GfxBuffer* wrapper = nullptr;
        if (c.indices)
        {
            IndexBuffer* buffer = client->CreateIndexBuffer();
            client->UpdateIndexBuffer(buffer, kGfxBufferUsageDynamic, 0, 16, zeros, 0);
            // Staging does not know the real size: the worker checks it.
            static_cast<ThreadedIndexBuffer*>(buffer)->SetParams(kGfxBufferUsageDynamic, 0, 64);
            // Begin is asked for at least one byte even in the zero-size case; the size given to
            // End is the one that counts as written.
            memset(client->BeginIndexBufferWrite(buffer, c.offset, c.size > 0 ? c.size : 1), 0xAB, c.size > 0 ? c.size : 1);
            client->EndIndexBufferWrite(buffer, c.size);
            real = static_cast<ThreadedIndexBuffer*>(buffer)->realBuffer;
            wrapper = buffer;
        }
        else
        {
            VertexBuffer* buffer = client->CreateVertexBuffer();
            client->UpdateVertexBuffer(buffer, kGfxBufferUsageDynamic, 0, 16, zeros, 0);
            memset(client->BeginVertexBufferWrite(buffer, c.offset, c.size > 0 ? c.size : 1), 0xAB, c.size > 0 ? c.size : 1);
            client->EndVertexBufferWrite(buffer, c.size);
            real = static_cast<ThreadedVertexBuffer*>(buffer)->realBuffer;
            wrapper = buffer;
        }
        client->Publish();
        const char* message = c.indices ? "Illegal offset/size in BeginWriteIndices()" : "Illegal offset/size in BeginWriteVertices()";
        // A zero-byte write sends nothing at all.
        EXPECT_EQ(console.Contains(message), !c.accepted && c.size > 0) << c.offset << "+" << c.size;
        const uint8_t* contents = static_cast<const uint8_t*>(
            c.indices ? Real().BeginIndexBufferWrite(static_cast<IndexBuffer*>(real), 0, 16)
                      : Real().BeginVertexBufferWrite(static_cast<VertexBuffer*>(real), 0, 16));
        ASSERT_NE(contents, nullptr);
        int changed = 0;
        for (int i = 0; i < 16; ++i)
            changed += contents[i] == 0xAB ? 1 : 0;
        // A refused write must leave the buffer untouched, not cut short: for 12 + 8 the first 4
        // bytes would fit, yet the expected count is 0.
        EXPECT_EQ(changed, c.accepted ? static_cast<int>(c.size) : 0) << c.offset << "+" << c.size;
        EXPECT_TRUE(ReaderCaughtUp());
        if (c.indices)
            client->DeleteIndexBuffer(static_cast<IndexBuffer*>(wrapper));
        else
            client->DeleteVertexBuffer(static_cast<VertexBuffer*>(wrapper));
    }
}

TEST_F(FaultTest, DisplayListsNestedDeeperThanFourAreRefused)
{
    MakeThreadless();
    CapturedConsole console;
    // Each list sets a viewport of its level after calling the one below.
    ThreadedDisplayList* lists[5] = {};
    for (int level = 0; level < 5; ++level)
    {
        ASSERT_TRUE(client->BeginRecording());
        // The lists form a chain: lists[4] calls lists[3], and so on down to lists[0], which is
        // the fifth level and the first one over the limit.
        if (level > 0)
            lists[level - 1]->Call(nullptr);
        client->SetViewport(RectInt(0, 0, level + 1, 1));
        ASSERT_TRUE(client->EndRecording(&lists[level], nullptr));
    }
    EXPECT_TRUE(console.Contains("Display list nested deeper than 4 levels")) << console.Text();
    client->SetViewport(RectInt(0, 0, 99, 1));
    client->Publish();
    EXPECT_EQ(Real().GetViewport().width, 99);
    // Every level entered must be left again, the refused call included. Otherwise the worker
    // would go on reading from a list instead of the ring, and the viewport of width 99 would not
    // arrive.
    EXPECT_EQ(client->GetWorker()->GetPlaybackTop(), 0);
    for (ThreadedDisplayList* list : lists)
        list->Release();
}

class SyncTest : public ThreadedClientTest
{
};

TEST_F(SyncTest, OnlyThePresentAfterABeginFrameAsksForTheSignal)
{
    MakeThreadless();
    client->BeginFrame();
    std::vector<uint32_t> signalCells;
    for (int i = 0; i < 2; ++i)
    {
        // Taken anew for each present, so that the bytes cover one command: id, signal flag and
        // counter, 12 bytes in all.
        const uint32_t from = Stream().GetWritePosition();
        client->PresentFrame();
        const std::vector<uint8_t> bytes = BytesSince(from);
        ASSERT_EQ(bytes.size(), 12u);
        EXPECT_EQ(Cell(bytes, 0), 10081u);
        signalCells.push_back(Cell(bytes, 1));
        EXPECT_EQ(Cell(bytes, 2), static_cast<uint32_t>(i + 1)); // the present counter
    }
    EXPECT_EQ(signalCells[0], 1u);
    EXPECT_EQ(signalCells[1], 0u);
    client->BeginFrame();
    // The first BeginFrame had no present to wait for, and the second waits once although two
    // presents came before it.
    EXPECT_EQ(client->GetPresentWaits(), 1);
    EXPECT_EQ(Real().GetPresentCount(), 2);
}

TEST_F(SyncTest, BeginFrameWaitsOnceForTheWorkersPresent)
{
    MakeThreaded();
    client->BeginFrame();
    client->PresentFrame();
    client->BeginFrame();
    EXPECT_EQ(client->GetPresentWaits(), 1);
    client->PresentFrame();
    client->PresentFrame();
    client->BeginFrame();
    // Two presents since the last BeginFrame add one wait, not two, because only the first of them
    // asked for a signal.
    EXPECT_EQ(client->GetPresentWaits(), 2);
    // BeginFrame waited for the signalled present only, so the one after it may still be pending.
    // The count is read once the worker has finished everything.
    client->FinishRendering();
    EXPECT_EQ(Real().GetPresentCount(), 3);
    client->EndFrame();
}

TEST_F(SyncTest, StateChangesLongerThanTheRingFlowThrough)
{
    MakeThreaded();
    // 12 MB of commands after which the reader gives no space back by itself.
    for (int i = 0; i < 600000; ++i)
        client->SetViewport(RectInt(0, 0, i, 1));
    client->FinishRendering();
    EXPECT_EQ(Real().GetViewport().width, 599999);
}

// The client holds its write position between commands; the worker thread
// sees none of them, a label written through the stream among them included,
// until a publish hands the position over.
TEST_F(SyncTest, TheWorkerWaitsForThePublishOfHeldCommands)
{
    MakeThreaded();
    client->FinishRendering(); // the worker is idle, waiting for the next publish
    const uint32_t published = Stream().GetWriterPublishedPosition();
    const RectInt before = Real().GetViewport();
    client->SetViewport(RectInt(0, 0, 320, 200));
    client->SetTextureName(TextureID(3), "held");
    client->SetScissorRect(RectInt(1, 2, 3, 4));
    EXPECT_EQ(Stream().GetWriterPublishedPosition(), published) << "nothing was published";
    // Gives the worker time to run a command it should not have seen; without the pause the check
    // below could pass just because the worker was slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Real().GetViewport(), before) << "the worker ran a command before its publish";
    // Publishes the held commands and waits for them, which makes it valid to read the device from
    // this thread again.
    client->FinishRendering();
    EXPECT_EQ(Real().GetViewport(), RectInt(0, 0, 320, 200));
    EXPECT_TRUE(Real().IsScissorEnabled());
    EXPECT_EQ(Real().GetScissorRect(), RectInt(1, 2, 3, 4));
}

// The worker thread gives the ring back after a statistics note, as after a
// draw, but not after the world matrix before it.
TEST_F(SyncTest, TheWorkerReleasesAfterAStatisticsNoteButNotAfterAWorldMatrix)
{
    MakeThreaded();
    client->FinishRendering();
    const uint32_t released = Stream().GetReaderPublishedPosition();
    // Polls for about two seconds at the least before giving up, so a release that never comes
    // fails the test instead of hanging it.
    auto waitForRelease = [&](uint32_t position) {
        for (int i = 0; i < 2000 && Stream().GetReaderPublishedPosition() != position; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Stream().GetReaderPublishedPosition();
    };
    client->SetWorldMatrix(Matrix4x4f());
    client->Publish();
    const uint32_t afterMatrix = Stream().GetWriterPublishedPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The reader still reports the old position, so the space of the matrix is not yet free for
    // the writer.
    EXPECT_EQ(Stream().GetReaderPublishedPosition(), released);
    client->AddDrawCallStats(2, 4, 1);
    client->Publish();
    const uint32_t afterNote = Stream().GetWriterPublishedPosition();
    // The note is an id and three 4-byte counts. Its release also covers the matrix before it, as
    // the position moves past both.
    EXPECT_EQ(afterNote - afterMatrix, 16u);
    EXPECT_EQ(waitForRelease(afterNote), afterNote);
    client->FinishRendering();
    EXPECT_EQ(Real().GetFrameStats().GetDrawStats().dynamicBatches, 1);
}

TEST_F(SyncTest, ThreadlessRunStopsAtThePublishedEndOnEveryLap)
{
    MakeThreadless();
    // Gives frame 1 a known earlier width: the loop expects `frames - 1`, which is 0 the first
    // time.
    client->SetViewport(RectInt(0, 0, 0, 1));
    client->Publish();
    Matrix4x4f world;
    int frames = 0;
    // Three laps of the ring in frames of 100 matrices and stats notes.
    while (Stream().GetReadBase() < 3 * Stream().GetBufferSize())
    {
        for (int i = 0; i < 100; ++i)
        {
            // A different number for each matrix, so the last one run can be told apart. In frame
            // 1 the values go from 0 to 99, and whole numbers of this size are exact in a float.
            world[12] = float(frames * 100 + i);
            client->SetWorldMatrix(world);
            client->AddDrawCallStats(2, 4, 1);
        }
        ++frames;
        // Moves the published end without running the worker. Publish would run the commands at
        // once on this thread and leave nothing for the explicit run below.
        Stream().SubmitWrites();
        // Written after the publish: the run must stop before it.
        client->SetViewport(RectInt(0, 0, frames, 1));
        client->GetWorker()->RunPublishedCommands();
        Matrix4x4f real;
        Real().GetWorldMatrix(real);
        ASSERT_EQ(real[12], float(frames * 100 - 1)) << "frame " << frames;
        // The count adds up over all frames, so a note that was skipped or run twice at a wrap
        // shows in every later frame.
        ASSERT_EQ(Real().GetFrameStats().GetDrawStats().dynamicBatches, frames * 100) << "frame " << frames;
        ASSERT_EQ(Real().GetViewport().width, frames - 1) << "frame " << frames;
        ASSERT_EQ(Stream().GetReadBase() + Stream().GetReadPosition(), Stream().GetWriterPublishedPosition());
        client->Publish();
        ASSERT_EQ(Real().GetViewport().width, frames) << "frame " << frames;
        ASSERT_TRUE(ReaderCaughtUp()) << "frame " << frames;
    }
}

TEST_F(SyncTest, RunningOneCommandLeavesTheNextPublishedOne)
{
    MakeThreadless();
    client->SetViewport(RectInt(0, 0, 1, 1));
    client->SetViewport(RectInt(0, 0, 2, 1));
    // Both commands become readable but neither runs yet, which leaves RunCommand to take them one
    // at a time.
    Stream().SubmitWrites();
    client->GetWorker()->RunCommand(Stream());
    EXPECT_EQ(Real().GetViewport().width, 1);
    // Another run with nothing left to read would wait for good.
    ASSERT_FALSE(ReaderCaughtUp());
    client->GetWorker()->RunCommand(Stream());
    EXPECT_EQ(Real().GetViewport().width, 2);
    EXPECT_TRUE(ReaderCaughtUp());
}

TEST_F(SyncTest, FencesCountTheWorkersPassedFences)
{
    MakeThreaded();
    CapturedConsole console;
    EXPECT_EQ(client->NextCpuFenceId(), 1u);
    // Must return with a message: no fence 1 was placed, so the worker would never pass it. Asking
    // for the next id did not issue it either, as the count of 3 below shows.
    client->WaitForCpuFence(1); // never issued
    EXPECT_TRUE(console.Contains("CPU fence is invalid or very old!"));
    for (int i = 0; i < 3; ++i)
        client->PlaceCpuFence();
    EXPECT_EQ(client->GetIssuedFences(), 3u);
    client->WaitForCpuFence(3);
    EXPECT_GE(client->GetWorker()->GetCompletedFences(), 3u);
    client->WaitForCpuFence(1); // long passed: returns at once
}

TEST_F(SyncTest, UnthreadedClientHasNoFences)
{
    ReplaceHook(GetGLES30DeviceFactoryHook(), &MakeCountingRecordingDevice);
    MakeClient(0);
    client->PlaceCpuFence();
    // Still 0 after a fence was placed: commands go straight to the device, so there is nothing to
    // wait for and the wait on 0 returns.
    EXPECT_EQ(client->NextCpuFenceId(), 0u);
    client->WaitForCpuFence(0);
    EXPECT_FALSE(client->IsSerializing());
    EXPECT_EQ(GetGfxThreadingMode(), 2);
}

TEST_F(SyncTest, NestedOwnershipTransfersOnce)
{
    MakeThreadless();
    const uint32_t from = Stream().GetWritePosition();
    client->TakeContextOwnership();
    client->TakeContextOwnership();
    EXPECT_FALSE(client->IsSerializing());
    // Owned by the main thread: state goes straight to the device.
    client->SetViewport(RectInt(0, 0, 3, 3));
    EXPECT_EQ(Real().GetViewport().width, 3);
    // Undoes the inner take only. The client goes back to writing the stream when the count of
    // takes reaches zero.
    client->GiveUpContextOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->GiveUpContextOwnership();
    EXPECT_TRUE(client->IsSerializing());
    const std::vector<uint8_t> bytes = BytesSince(from);
    // Two bare ids, one for the first take and one for the last give. The inner pair and the
    // direct SetViewport add no cells.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(Cell(bytes, 0), 10127u);
    EXPECT_EQ(Cell(bytes, 1), 10126u);
}

TEST_F(SyncTest, FrameStatsComeFromTheLastExecutedSync)
{
    MakeThreadless();
    client->AddDrawCallStats(4, 12, 1);
    client->SyncFrameStats();
    // The first copy is the worker's zeroed snapshot.
    EXPECT_EQ(client->GetFrameStats().GetDrawStats().dynamicBatches, 0);
    client->Publish();
    client->AddDrawCallStats(4, 12, 1); // not yet in any snapshot
    // Copies the snapshot made by the first sync, which the publish has run. It holds one note, so
    // the vertices are 12 and not 24.
    client->SyncFrameStats();
    EXPECT_EQ(client->GetFrameStats().GetDrawStats().dynamicBatches, 1);
    EXPECT_EQ(client->GetFrameStats().GetDrawStats().dynamicBatchedVertices, 12);
}

TEST_F(SyncTest, CreationAnnouncesTheClientAndSetsTheThreadingMode)
{
    // Set up before the client is made, because the message is printed during creation.
    CapturedConsole console;
    MakeThreaded();
    EXPECT_TRUE(console.Contains("GfxDevice: creating device client; threaded=1"));
    EXPECT_EQ(GetGfxThreadingMode(), 1);
    EXPECT_TRUE(client->GetWorker()->HasThread());
    EXPECT_EQ(&GetGfxDevice(), client);
    EXPECT_EQ(&GetUnderlyingGfxDevice(), client->GetRealDevice());
}

TEST_F(SyncTest, FailedRealDeviceLeavesNoClient)
{
    // Without a factory no real device can be made. `client` stays null, and TearDown puts the
    // hook back.
    ReplaceHook(GetGLES30DeviceFactoryHook(), nullptr);
    EXPECT_EQ(CreateDeviceClient(kGfxRendererOpenGLES30, kGfxClientThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
    EXPECT_FALSE(IsGfxDevicePresent());
}
