#pragma once
// Hands out view IDs from batches of 50: the server owns the batch table and
// gives batches to players; a client allocates from the batches it was given.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Networking/NetworkViewID.h"

class NetworkViewIDAllocator
{
public:
    static const uint32_t kBatchSize = 50;
    // Every ID of a batch must fit the compact form.
    static const uint32_t kMaxBatches = (kMaxAllocatedViewID + 1) / kBatchSize;
    // A peer's share of the table, so one client cannot take it all.
    static const uint32_t kMaxBatchesPerPlayer = 1000;

    void ResetForServer(int minimumAvailable, int serverPlayerID);
    void ResetForClient(uint32_t batchSize, int minimumAvailable, int serverPlayerID, int ownPlayerID);

    // Server: a new batch for playerID, or -1 (logged) when the table or
    // the player's share is full. The server's own batches become free IDs.
    [[nodiscard]] int NewBatchForPlayer(int playerID);
    // Client: false (logged) for a batch number outside the table or one
    // already held.
    [[nodiscard]] bool AddReceivedBatch(uint32_t batch, bool answersRequest);

    int BatchesNeeded() const;
    void AddRequestedBatches(int count) { m_RequestedBatches += count; }
    int GetRequestedBatches() const { return m_RequestedBatches; }

    // The next free ID, or the unassigned one (logged) when none is left.
    NetworkViewID AllocateViewID();
    int FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    int GetMinimumAvailable() const { return m_MinimumAvailable; }
    void SetMinimumAvailable(int count) { m_MinimumAvailable = count; }
    uint32_t GetFreeCount() const;

private:
    struct Range
    {
        uint32_t first;
        uint32_t count;
    };
    void AddFreeBatch(uint32_t batch);

    std::vector<int> m_BatchOwners;
    // Batches of m_BatchOwners by player: a request costs no walk of a
    // table that players joining again and again grow to millions.
    std::unordered_map<int, uint32_t> m_BatchCounts;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<Range> m_FreeRanges;
    uint32_t m_BatchSize = kBatchSize;
    int m_MinimumAvailable = 100;
    int m_RequestedBatches = 0;
    int m_OwnPlayerID = -1;
    int m_ServerPlayerID = 0;
    bool m_IsClient = false;
};
