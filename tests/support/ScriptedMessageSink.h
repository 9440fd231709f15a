#pragma once
// A message sink with scripted answers; records every box that core code asked for.
// Installs itself for its lifetime.
#include <deque>
#include <vector>

#include "Dialog/kbMessageSink.h"

namespace testing_support
{
class ScriptedMessageSink final : public kbMessageSink
{
public:
    ScriptedMessageSink() : m_Previous(kbSetMessageSink(this)) {}
    ~ScriptedMessageSink() override { kbSetMessageSink(m_Previous); }

    /// Answers given in order; when they run out, OK/YES boxes get their first button.
    void Answer(int answer) { m_Answers.push_back(answer); }

    int Show(const kbMessageRequest& request) override
    {
        m_Shown.push_back(request);
        if (!m_Answers.empty())
        {
            const int a = m_Answers.front();
            m_Answers.pop_front();
            return a;
        }
        return (request.style & wxYES_NO) != 0 ? wxYES : wxOK;
    }

    const std::vector<kbMessageRequest>& Shown() const { return m_Shown; }

private:
    kbMessageSink* m_Previous;
    std::deque<int> m_Answers;
    std::vector<kbMessageRequest> m_Shown;
};
} // namespace testing_support
