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
    ScriptedMessageSink() : m_previous(kbSetMessageSink(this)) {}
    ~ScriptedMessageSink() override { kbSetMessageSink(m_previous); }

    /// Answers given in order; when they run out, OK/YES boxes get their first button.
    void Answer(int answer) { m_answers.push_back(answer); }

    int Show(const kbMessageRequest& request) override
    {
        m_shown.push_back(request);
        if (!m_answers.empty())
        {
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return (request.style & wxYES_NO) != 0 ? wxYES : wxOK;
    }

    const std::vector<kbMessageRequest>& Shown() const { return m_shown; }

private:
    kbMessageSink* m_previous;
    std::deque<int> m_answers;
    std::vector<kbMessageRequest> m_shown;
};
} // namespace testing_support
