/*
 * Keeps one process-wide queue each of message-box answers, file-dialog answers and modal actions,
 * plus records of what was shown. While disabled, the take functions return nothing, so callers
 * show the real dialog; while enabled, they record the request and pop the oldest queued answer.
 */
#include "platform/ScriptedResponder.h"

#include <deque>
#include <vector>

namespace vornakel::ScriptedResponder {

namespace {
struct State {
    bool enabled = false;
    std::deque<int> messageAnswers;
    std::vector<ShownMessage> messages;
    std::deque<std::optional<QString>> fileAnswers;
    std::vector<ShownFileDialog> fileDialogs;
    std::deque<std::function<void(QWidget*)>> modalActions;
};
State& state()
{
    static State s;
    return s;
}
} // namespace

void enable() { state().enabled = true; }
// Resets everything, queued answers and records too, not just the flag.
void disable() { state() = State{}; }
bool enabled() { return state().enabled; }

void answerNextMessageBox(int answer) { state().messageAnswers.push_back(answer); }
std::vector<ShownMessage> shownMessages() { return state().messages; }
void clearShownMessages() { state().messages.clear(); }

void answerNextFileDialog(std::optional<QString> fileName) { state().fileAnswers.push_back(std::move(fileName)); }
std::vector<ShownFileDialog> shownFileDialogs() { return state().fileDialogs; }

void actOnNextModal(std::function<void(QWidget*)> action) { state().modalActions.push_back(std::move(action)); }

std::optional<int> takeMessageBoxAnswer(const ShownMessage& shown)
{
    if (!enabled())
        return std::nullopt;
    state().messages.push_back(shown);
    // With nothing queued the answer is 1.
    if (state().messageAnswers.empty())
        return 1;
    const int answer = state().messageAnswers.front();
    state().messageAnswers.pop_front();
    return answer;
}

std::optional<std::optional<QString>> takeFileDialogAnswer(const ShownFileDialog& shown)
{
    if (!enabled())
        return std::nullopt;
    state().fileDialogs.push_back(shown);
    // An engaged outer optional holding an empty one, meaning Cancel; nullopt would mean not
    // scripted.
    if (state().fileAnswers.empty())
        return std::optional<QString>{};
    auto answer = state().fileAnswers.front();
    state().fileAnswers.pop_front();
    return answer;
}

std::function<void(QWidget*)> takeModalAction()
{
    // An empty function tells the caller there is nothing to run.
    if (!enabled() || state().modalActions.empty())
        return {};
    auto action = std::move(state().modalActions.front());
    state().modalActions.pop_front();
    return action;
}

} // namespace vornakel::ScriptedResponder
