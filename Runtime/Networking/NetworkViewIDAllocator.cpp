/*
 * Maps batch numbers to view IDs: batch b covers the m_BatchSize IDs that start at b *
 * m_BatchSize. On the server, NewBatchForPlayer appends to m_BatchOwners and the server's own
 * batches also feed m_FreeRanges; on a client, AddReceivedBatch feeds them. AllocateViewID takes
 * IDs from the front range, and FindOwner divides an ID back to its batch to find the holder. Both
 * Reset methods discard all earlier batches, so the role is set before any batch is added.
 */
#include "Runtime/Networking/NetworkViewIDAllocator.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

void NetworkViewIDAllocator::ResetForServer(int minimumAvailable, int serverPlayerID)
{
    *this = NetworkViewIDAllocator();
    // Stored after the assignment above, which puts every member back to its default, m_BatchSize
    // to kBatchSize included.
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayerID = serverPlayerID;
}

void NetworkViewIDAllocator::ResetForClient(uint32_t batchSize, int minimumAvailable, int serverPlayerID,
                                            int ownPlayerID)
{
    *this = NetworkViewIDAllocator();
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayerID = serverPlayerID;
    m_OwnPlayerID = ownPlayerID;
    m_IsClient = true;
}

void NetworkViewIDAllocator::AddFreeBatch(uint32_t batch)
{
    // ID 0 is the unassigned ID and is never handed out.
    if (batch == 0)
        m_FreeRanges.push_back(Range{1, m_BatchSize - 1});
    else
        m_FreeRanges.push_back(Range{batch * m_BatchSize, m_BatchSize});
}

int NetworkViewIDAllocator::NewBatchForPlayer(int playerID)
{
    uint32_t& share = m_BatchCounts[playerID];
    if (m_BatchOwners.size() >= kMaxBatches || share >= kMaxBatchesPerPlayer)
    {
        ErrorString(Format("No view id batch left for player %d", playerID).c_str());
        return -1;
    }
    // A batch's number is its index in m_BatchOwners. Entries are only appended, so no number is
    // given twice between resets.
    const uint32_t batch = static_cast<uint32_t>(m_BatchOwners.size());
    m_BatchOwners.push_back(playerID);
    ++share;
    if (playerID == m_ServerPlayerID)
        AddFreeBatch(batch);
    return static_cast<int>(batch);
}

bool NetworkViewIDAllocator::AddReceivedBatch(uint32_t batch, bool answersRequest)
{
    // The batch size came from the server too: the whole batch must fit the
    // compact form.
    const uint64_t last = (static_cast<uint64_t>(batch) + 1) * m_BatchSize - 1;
    // With size 50, batch 2 ends at ID 149. The 64-bit product keeps a huge batch number from
    // wrapping round to a small last ID.
    if (m_BatchSize == 0 || last > kMaxAllocatedViewID ||
        std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end() ||
        m_ReceivedBatches.size() >= kMaxBatchesPerPlayer)
    {
        ErrorString(Format("Refused view id batch %u", batch).c_str());
        return false;
    }
    m_ReceivedBatches.push_back(batch);
    AddFreeBatch(batch);
    if (answersRequest && m_RequestedBatches > 0)
        --m_RequestedBatches;
    return true;
}

uint32_t NetworkViewIDAllocator::GetFreeCount() const
{
    uint32_t n = 0;
    for (const Range& r : m_FreeRanges)
        n += r.count;
    return n;
}

// Counts batches already asked for as available and rounds the shortfall up. With a minimum of 100
// and size 50, nothing free gives (100 - 0 - 1) / 50 + 1 = 2; with batches 0 and 1 held, 99 IDs
// are free and one more is needed.
int NetworkViewIDAllocator::BatchesNeeded() const
{
    const int64_t available = static_cast<int64_t>(GetFreeCount()) + int64_t(m_BatchSize) * m_RequestedBatches;
    if (available >= m_MinimumAvailable || m_BatchSize == 0)
        return 0;
    return static_cast<int>((m_MinimumAvailable - available - 1) / m_BatchSize + 1);
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    NetworkViewID result;
    if (m_FreeRanges.empty())
    {
        ErrorString("Failed to allocate view id because no NetworkView's were available to allocate from. You should "
                    "increase the minimum client NetworkViewID count.");
        return result;
    }
    Range& r = m_FreeRanges.front();
    result.id = r.first;
    result.type = NetworkViewID::kAllocated;
    ++r.first;
    if (--r.count == 0)
        m_FreeRanges.erase(m_FreeRanges.begin());
    return result;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == NetworkViewID::kScene)
        return m_ServerPlayerID;
    if (m_BatchSize == 0)
        return -1;
    const uint32_t batch = viewID.id / m_BatchSize;
    if (m_IsClient)
    {
        const bool mine = std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end();
        // A client knows only its own batches, so an ID from another client's batch is also
        // reported as the server's.
        return mine ? m_OwnPlayerID : m_ServerPlayerID;
    }
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
}
