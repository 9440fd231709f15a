#pragma once
// A word-sized setting value that the user-interface thread writes and worker threads read
// without a lock. Relaxed order is enough: each value stands alone. Copying takes a snapshot
// of the value, so a record of these stays copyable.
#include <atomic>

template <typename T> class tsAtomicSetting
{
    static_assert(std::atomic<T>::is_always_lock_free, "settings must be plain words");

public:
    constexpr tsAtomicSetting() noexcept : m_Value(T{}) {}
    constexpr tsAtomicSetting(T value) noexcept : m_Value(value) {}
    tsAtomicSetting(const tsAtomicSetting& other) noexcept : m_Value(other.Get()) {}
    tsAtomicSetting& operator=(const tsAtomicSetting& other) noexcept
    {
        Set(other.Get());
        return *this;
    }
    tsAtomicSetting& operator=(T value) noexcept
    {
        Set(value);
        return *this;
    }

    operator T() const noexcept { return Get(); }
    T Get() const noexcept { return m_Value.load(std::memory_order_relaxed); }
    void Set(T value) noexcept { m_Value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_Value;
};
