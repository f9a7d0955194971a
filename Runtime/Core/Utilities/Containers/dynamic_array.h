#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/Memory/MemoryManager.h"

// Reports that a dynamic_array could not get storage for `bytes` and stops
// the program: every caller would write through the missing storage.
[[noreturn]] void DynamicArrayOutOfMemory(size_t bytes);

// The engine's growable array of trivially copyable elements. Growth and copies
// move bytes; elements are never constructed or destroyed one by one.
//
// The storage is either owned (allocated under the array's label) or borrowed
// from someone else through assign_external: a borrowed array never frees or
// reallocates it, and copies the elements into owned storage once it must grow.
template<typename T, size_t Alignment = alignof(T)>
class dynamic_array
{
    static_assert(std::is_trivially_copyable<T>::value, "dynamic_array moves its elements as bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit dynamic_array(MemLabelIdentifier label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_CapacityWord(0) {}

    dynamic_array(size_t count, const T& value, MemLabelIdentifier label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_CapacityWord(0)
    {
        resize_initialized(count, value);
    }

    // Same label as the source; always owns its copy.
    dynamic_array(const dynamic_array& other)
        : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_CapacityWord(0)
    {
        assign(other.begin(), other.end());
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_CapacityWord(other.m_CapacityWord)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_CapacityWord = 0;
    }

    ~dynamic_array() { clear_dealloc(); }

    // Copies the elements; keeps this array's label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    // Takes the storage together with its label.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            swap(other);
        }
        return *this;
    }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_CapacityWord & ~kBorrowedBit; }
    bool empty() const { return m_Size == 0; }
    MemLabelIdentifier label() const { return m_Label; }

    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    // Capacity becomes exactly n when it was smaller.
    void reserve(size_t n)
    {
        if (n > kMaxElements)
            DynamicArrayOutOfMemory(static_cast<size_t>(-1));
        if (!Grow(n, 0))
            DynamicArrayOutOfMemory(n * sizeof(T));
    }

    // reserve for a size that outside input chose: false, with the array as
    // it was, where the storage cannot be had.
    [[nodiscard]] bool try_reserve(size_t n)
    {
        return n <= kMaxElements && Grow(n, kAllocateOptionReturnNullIfOutOfMemory);
    }

    void push_back(const T& value)
    {
        T copy = value; // value may live in the storage that growth replaces
        *grow_by_one() = copy;
    }

    // Appends an uninitialised slot and returns it.
    T& push_back() { return *grow_by_one(); }

    void pop_back()
    {
        if (m_Size != 0)
            --m_Size;
    }

    // Sets the size; new elements are left as they are in memory.
    void resize_uninitialized(size_t n)
    {
        reserve(n);
        m_Size = n;
    }

    void resize_initialized(size_t n, const T& value = T())
    {
        T copy = value;
        size_t oldSize = m_Size;
        resize_uninitialized(n);
        for (size_t i = oldSize; i < n; ++i)
            m_Data[i] = copy;
    }

    // The range may lie inside this array.
    void assign(const T* first, const T* last)
    {
        size_t n = static_cast<size_t>(last - first);
        reserve(n); // no reallocation when the range is our own: n <= size
        if (n != 0)
            memmove(static_cast<void*>(m_Data), first, n * sizeof(T));
        m_Size = n;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }

    iterator erase(iterator first, iterator last)
    {
        size_t index = static_cast<size_t>(first - m_Data);
        size_t count = static_cast<size_t>(last - first);
        size_t tail = m_Size - index - count;
        if (count != 0 && tail != 0)
            memmove(static_cast<void*>(first), last, tail * sizeof(T));
        m_Size -= count;
        return m_Data + index;
    }

    iterator insert(iterator position, const T& value) { return insert(position, &value, &value + 1); }

    // The range may lie inside this array.
    iterator insert(iterator position, const T* first, const T* last)
    {
        size_t index = static_cast<size_t>(position - m_Data);
        size_t count = static_cast<size_t>(last - first);
        if (count == 0)
            return m_Data + index;
        if (first < m_Data + m_Size && last > m_Data)
        {
            dynamic_array copy(first, last, m_Label);
            return insert(m_Data + index, copy.begin(), copy.end());
        }
        if (m_Size + count > capacity())
        {
            size_t grown = m_CapacityWord << 1;
            reserve(grown > m_Size + count ? grown : m_Size + count);
        }
        memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
        memcpy(static_cast<void*>(m_Data + index), first, count * sizeof(T));
        m_Size += count;
        return m_Data + index;
    }

    // Keeps the storage.
    void clear() { m_Size = 0; }

    // Frees owned storage; borrowed storage is only forgotten.
    void clear_dealloc()
    {
        if (owns_data() && m_Data != nullptr)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_CapacityWord = 0;
    }

    void swap(dynamic_array& other) noexcept
    {
        T* data = m_Data; m_Data = other.m_Data; other.m_Data = data;
        MemLabelIdentifier label = m_Label; m_Label = other.m_Label; other.m_Label = label;
        size_t size = m_Size; m_Size = other.m_Size; other.m_Size = size;
        size_t word = m_CapacityWord; m_CapacityWord = other.m_CapacityWord; other.m_CapacityWord = word;
    }

    bool owns_data() const { return (m_CapacityWord & kBorrowedBit) == 0; }

    // Hands the storage over: false makes the array borrow it (someone else
    // frees it), true makes the array free it under its label.
    void set_owns_data(bool owns)
    {
        if (owns)
            m_CapacityWord &= ~kBorrowedBit;
        else
            m_CapacityWord |= kBorrowedBit;
    }

    // Views [first, last) without copying; the array never frees it.
    void assign_external(T* first, T* last)
    {
        size_t n = static_cast<size_t>(last - first);
        assign_external(first, n, n);
    }

    void assign_external(T* storage, size_t size, size_t capacity)
    {
        clear_dealloc();
        m_Data = storage;
        m_Size = size;
        m_CapacityWord = capacity | kBorrowedBit;
    }

private:
    // Capacity n when it was smaller; false, changing nothing, when the
    // allocator (with `options`) gives no storage.
    bool Grow(size_t n, int options)
    {
        if (n <= capacity())
            return true;
        size_t bytes = n * sizeof(T);
        T* storage;
        if (owns_data())
        {
            storage = static_cast<T*>(ReallocInternal(m_Data, bytes, Alignment, m_Label, options, "", 370));
        }
        else
        {
            storage = static_cast<T*>(MallocInternal(bytes, Alignment, m_Label, options, "", 352));
            if (storage != nullptr && m_Size != 0)
                memcpy(static_cast<void*>(storage), m_Data, m_Size * sizeof(T));
        }
        if (storage == nullptr)
            return false;
        m_Data = storage;
        m_CapacityWord = n;
        return true;
    }

    static constexpr size_t kBorrowedBit = ~(~size_t(0) >> 1);
    static constexpr size_t kMaxElements = (~size_t(0) >> 1) / sizeof(T);

    // Used by insert to copy a range of this very array.
    dynamic_array(const T* first, const T* last, MemLabelIdentifier label)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_CapacityWord(0)
    {
        assign(first, last);
    }

    T* grow_by_one()
    {
        if (m_Size + 1 > capacity())
        {
            // Shifting the whole word drops a borrowed array's flag bit.
            size_t grown = m_CapacityWord << 1;
            reserve(grown != 0 ? grown : 1);
        }
        return m_Data + m_Size++;
    }

    T* m_Data;                  // first element, or null
    MemLabelIdentifier m_Label; // label of owned storage
    size_t m_Size;
    size_t m_CapacityWord;      // capacity in elements; top bit: storage is borrowed
};
