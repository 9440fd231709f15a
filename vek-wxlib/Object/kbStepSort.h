#pragma once
// A stable sort of a long list of objects done a step at a time, so that a view can sort
// between turns of the event loop: sorted runs of RunLength first, then merges of
// neighbouring runs (a step is one run or one merge). It ends as std::stable_sort with the
// same order would. The list must not change while it runs.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "Object/kbObjectWithPropertiesPool.h"

class kbStepSort
{
public:
    using Less = std::function<bool(kbObjectWithProperties*, kbObjectWithProperties*)>;
    static constexpr std::size_t RunLength = 2048;

    kbStepSort() = default;
    kbStepSort(kbObjectWithPropertiesPool* list, Less less) : m_List(list), m_Less(std::move(less))
    {
    }

    bool Done() const
    {
        return m_List == nullptr || m_List->empty() || (m_Width > 0 && m_Width >= m_List->size());
    }
    void Step()
    {
        if (Done())
        {
            return;
        }
        kbObjectWithPropertiesPool& v = *m_List;
        const std::size_t n = v.size();
        const auto at = [&v](std::size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
        if (m_Width == 0)
        {
            std::stable_sort(at(m_At), at(std::min(m_At + RunLength, n)), m_Less);
            m_At += RunLength;
            if (m_At >= n)
            {
                m_Width = RunLength;
                m_At = 0;
            }
            return;
        }
        const std::size_t mid = std::min(m_At + m_Width, n);
        const std::size_t end = std::min(m_At + 2 * m_Width, n);
        if (mid < end)
        {
            std::inplace_merge(at(m_At), at(mid), at(end), m_Less);
        }
        m_At = end;
        if (m_At >= n)
        {
            m_Width *= 2;
            m_At = 0;
        }
    }

private:
    kbObjectWithPropertiesPool* m_List = nullptr;
    Less m_Less;
    std::size_t m_Width = 0; ///< 0 while the runs are sorted, then the width merged so far
    std::size_t m_At = 0;
};
