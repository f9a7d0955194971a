#pragma once

// Counting semaphore: signals are counted, so a signal given before the wait
// is not lost. Holds one handle, null until Create and after Destroy.
class CountingSemaphore
{
public:
    CountingSemaphore() : m_Semaphore(nullptr) {}
    ~CountingSemaphore() { Destroy(); }

    // Creates the semaphore with a count of 0. Returns false (after reporting)
    // when the OS refused; the handle then stays null.
    [[nodiscard]] bool Create();
    void Destroy();
    // A new semaphore with a count of 0 in place of the current one: pending
    // signals are dropped. Only while no thread waits. False as Create.
    [[nodiscard]] bool Reset();
    bool IsCreated() const { return m_Semaphore != nullptr; }

    // Increments the count, waking one waiter if any.
    void Signal();
    // Decrements the count, blocking while it is 0. Signals that interrupt the
    // wait (the managed collector sends them) do not end it.
    void WaitForSignal();

private:
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    void* m_Semaphore; // sem_t owned through the memory manager, or null
};
