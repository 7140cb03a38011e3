// Actions on the main connection: each reply matched to its action, any action with the
// events of its list, and the raw event stream.
#include "AmiText.h"
#include "Engine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace callvex {

using Clock = std::chrono::steady_clock;

// Sends an action whose reply nobody waits for. It still takes a place, with no slot, in the queue
// of sent actions, so its reply is not given to a later awaited action.
int Engine::sendMain(const char* action) {
    return sendMainNoting(action, nullptr);
}

// Returns 0 once every byte of the action is written, and -1 when action is null, the connection
// is not up, or the write is short. The entry is queued under mainMutex_ before the bytes go out,
// so the queue keeps the order of sending, and onMainReply hands out replies in that order.
int Engine::sendMainNoting(const char* action, std::shared_ptr<ReplySlot> slot) {
    if (!action) return -1;
    std::lock_guard<std::mutex> lock(mainMutex_);
    if (mainState_.load() != MainState::Up) return -1;
    // Every action is noted, awaited or not, so that each reply is matched to its own.
    {
        std::lock_guard<std::mutex> replies(repliesMutex_);
        sentActions_.push_back({mainConnection_, slot});
    }
    const std::size_t len = std::char_traits<char>::length(action);
    // A partial write counts as a failure. The entry just noted is taken back only while it is
    // still the last one and carries this slot.
    if (mainStream_->send(action, len) == static_cast<long>(len)) return 0;
    std::lock_guard<std::mutex> replies(repliesMutex_);
    if (!sentActions_.empty() && sentActions_.back().slot == slot) sentActions_.pop_back();
    return -1;
}

// Sends the action, then waits on repliesMutex_ until one of four things happens: onMainReply
// fills the slot, the connection's end marks the slot done without text, a stop begins, or the
// deadline passes. Returns 0 with the reply moved into reply, CALLVEX_ERR_TIMEOUT when time ran
// out, and -1 otherwise; each failure is recorded with fail.
int Engine::awaitMain(const char* action, std::string& reply, int waitMs) {
    auto slot = std::make_shared<ReplySlot>();
    if (sendMainNoting(action, slot) != 0) {
        fail(CALLVEX_FAIL_NETWORK, mainConnected() ? "the action could not be sent" : "not connected to the switch");
        return -1;
    }
    std::unique_lock<std::mutex> lock(repliesMutex_);
    // With waitMs 0 and replyWaitMs 5000, the deadline is 5 s away. Each single wait lasts at most
    // 100 ms, so a stop is noticed within 100 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : timing_.replyWaitMs);
    while (!slot->done && !stopping_) {
        // Woken by every reply; the slices keep an unload from waiting out the limit.
        if (replyArrived_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)),
                                     [&] { return slot->done; }))
            break;
        if (Clock::now() >= deadline) break;
    }
    // done without arrived means the entry was dropped because its connection ended, not because
    // time ran out.
    if (!slot->arrived) {
        if (slot->done || stopping_) {
            fail(CALLVEX_FAIL_NETWORK, "the connection to the switch was lost before its answer");
            return -1;
        }
        fail(CALLVEX_FAIL_TIMEOUT, "the switch did not answer within the time limit");
        return CALLVEX_ERR_TIMEOUT;
    }
    reply = std::move(slot->text);
    return 0;
}

// Works like awaitMain, but a reply that refusedReply flags turns into -1 and the refusal is
// recorded. A timeout still returns CALLVEX_ERR_TIMEOUT.
int Engine::commandOnMain(const char* action) {
    std::string reply;
    if (int r = awaitMain(action, reply); r != 0) return r;
    if (!refusedReply(reply)) return 0;
    noteRefusal(action, reply);
    return -1;
}

// Builds the failure text from the action's "Action: " line and the reply's "Message: " line. For
// example, "Action: Originate" with "Message: Extension does not exist" gives "the switch refused
// Originate: Extension does not exist".
void noteRefusal(std::string_view action, std::string_view reply) {
    std::string message(lineValue(reply, "Message: "));
    if (message.empty() && contains(reply, "No such command")) message = "No such command";
    std::string name(lineValue(action, "Action: "));
    fail(CALLVEX_FAIL_REFUSED, "the switch refused " + name + (message.empty() ? "" : ": " + message), message);
}

// The front entry of the connection being parsed gets this reply, because replies come back in the
// order the actions were sent. An entry without a slot is only removed. notify_all wakes every
// awaitMain, and each one then checks its own slot.
void Engine::onMainReply(std::string_view reply) {
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        // Actions of an earlier connection will not be answered any more.
        while (!sentActions_.empty() && sentActions_.front().connection < parsedConnection_) {
            if (auto& slot = sentActions_.front().slot) slot->done = true;
            sentActions_.pop_front();
        }
        // When the queue is empty, or its front belongs to a later connection, the reply is
        // matched to nothing.
        if (!sentActions_.empty() && sentActions_.front().connection == parsedConnection_) {
            if (auto& slot = sentActions_.front().slot) {
                slot->text.assign(reply);
                slot->arrived = true;
                slot->done = true;
            }
            sentActions_.pop_front();
        }
    }
    replyArrived_.notify_all();
}

// The dispatch thread calls this on a lost connection, and with the previous number when a new
// connection begins. It marks done every entry of that connection number or lower, so their
// waiters return a network failure at once instead of waiting out the limit.
void Engine::mainRepliesEnded(std::uint64_t connection) {
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        while (!sentActions_.empty() && sentActions_.front().connection <= connection) {
            if (auto& slot = sentActions_.front().slot) slot->done = true;
            sentActions_.pop_front();
        }
    }
    replyArrived_.notify_all();
}

namespace {

// The lines of a message, each ended by CR LF, without the empty line that ended it.
std::string crlfLines(std::string_view message) {
    std::string out;
    std::size_t pos = 0;
    while (pos < message.size()) {
        std::size_t eol = message.find('\n', pos);
        std::string_view line = message.substr(pos, eol == message.npos ? message.npos : eol - pos);
        // Trailing CRs are stripped, so "A: 1\r\r\n" becomes "A: 1\r\n". Empty lines are skipped
        // anywhere in the message.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty()) {
            out.append(line);
            out.append("\r\n");
        }
        if (eol == message.npos) break;
        pos = eol + 1;
    }
    return out;
}

// Compares byte by byte through std::tolower, so "actionid:" matches the prefix "ActionID:".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The action's lines, each ended by CR LF, checked line by line so that nothing in the text
// can end the action early and smuggle in a second one; id: its ActionID when it has one.
bool actionLines(std::string_view action, std::string& text, std::string& id) {
    std::string_view rest(action);
    // Trailing line ends are trimmed first, so an action given with its closing blank line is
    // accepted; sendAction adds that blank line back.
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.remove_suffix(1);
    // The <= lets an empty action reach the check as one empty line, where it is refused.
    for (std::size_t pos = 0; pos <= rest.size();) {
        std::size_t eol = rest.find('\n', pos);
        std::string_view line = rest.substr(pos, eol == rest.npos ? rest.npos : eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A lone CR inside a line, an empty line in the middle, or a line without a colon is
        // refused.
        if (line.empty() || line.find('\r') != line.npos || line.find(':') == line.npos) {
            fail(CALLVEX_FAIL_ARGUMENT, "the action must be lines \"Key: Value\" without an empty line");
            return false;
        }
        // text is still empty only on the first line.
        if (text.empty() && !startsWithNoCase(line, "Action:")) {
            fail(CALLVEX_FAIL_ARGUMENT, "the action must begin with \"Action: <name>\"");
            return false;
        }
        if (startsWithNoCase(line, "ActionID:")) {
            // 9 is the length of "ActionID:". Leading spaces are then dropped, so "ActionID:  abc"
            // gives "abc".
            id.assign(line.substr(9));
            id.erase(0, id.find_first_not_of(' '));
        }
        text.append(line);
        text.append("\r\n");
        if (eol == rest.npos) break;
        pos = eol + 1;
    }
    return true;
}

} // namespace

// When raw events are on, every event block goes to the client queue as EV_AMI_EVENT. An event
// whose ActionID has a pending sendAction is appended to that wait, followed by a blank line,
// until an event carrying "EventList: Complete" closes the list. Events after that, and events
// with unknown ids, are ignored.
void Engine::onMainEvent(std::string_view block) {
    if (rawEvents_) {
        const std::string lines = crlfLines(block);
        queue_.push(EV_AMI_EVENT, lines.data(), static_cast<int>(lines.size()));
    }
    const std::string_view id = lineValue(block, "ActionID: ");
    if (id.empty()) return;
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        auto it = listWaits_.find(std::string(id));
        if (it == listWaits_.end() || it->second->complete) return;
        it->second->events += crlfLines(block) + "\r\n";
        if (lineValue(block, "EventList: ") == "Complete") it->second->complete = true;
    }
    replyArrived_.notify_all();
}

// Checks the action, then registers its ListWait under the ActionID before sending, so no event of
// the list can arrive unregistered. On success *reply is a malloc'd block: the reply's lines, a
// blank line, then the collected events. The block is also handed out for a refusal (-1) and for
// an unfinished list (CALLVEX_ERR_TIMEOUT).
int Engine::sendAction(const char* action, int timeoutMs, char** reply) {
    if (!action || !reply) {
        fail(CALLVEX_FAIL_ARGUMENT, "action or reply is NULL");
        return -1;
    }
    std::string text;
    std::string id;
    if (!actionLines(action, text, id)) return -1;
    auto wait = std::make_shared<ListWait>();
    {
        std::lock_guard<std::mutex> lock(repliesMutex_);
        if (id.empty()) {
            // Ids come from a counter kept under repliesMutex_; the third generated id is
            // "callvex-3".
            id = "callvex-" + std::to_string(++actionIds_);
            text += "ActionID: " + id + "\r\n";
        }
        // A second action with the same id would mix its events into the first action's list, so
        // it is refused.
        if (listWaits_.count(id)) {
            fail(CALLVEX_FAIL_ARGUMENT, "an action with ActionID " + id + " is still waiting");
            return -1;
        }
        listWaits_[id] = wait;
    }
    // The empty line that ends the action.
    text += "\r\n";
    const int waitMs = timeoutMs > 0 ? timeoutMs : timing_.replyWaitMs;
    // The list wait shares this deadline: with 3000 ms and a reply after 1000 ms, the list has
    // about 2000 ms left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::string answer;
    int result = awaitMain(text.c_str(), answer, waitMs);
    std::string events;
    bool listed = true;
    {
        std::unique_lock<std::mutex> lock(repliesMutex_);
        if (result == 0 && lineValue(answer, "EventList: ") == "start") {
            // The list's events follow the reply; each wakes this thread.
            while (!wait->complete && !stopping_ && Clock::now() < deadline)
                replyArrived_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)));
            listed = wait->complete;
        }
        // The wait is removed on every path, so the id can be used again, and later events for it
        // are ignored.
        events = std::move(wait->events);
        listWaits_.erase(id);
    }
    if (result != 0) return result;
    std::string out = crlfLines(answer) + "\r\n" + events;
    char* block = static_cast<char*>(std::malloc(out.size() + 1));
    if (!block) {
        fail(CALLVEX_FAIL_UNAVAILABLE, "out of memory");
        return -1;
    }
    std::memcpy(block, out.c_str(), out.size() + 1);
    *reply = block;
    if (refusedReply(answer)) {
        noteRefusal(text, answer);
        return -1;
    }
    if (!listed) {
        fail(CALLVEX_FAIL_TIMEOUT, "the list did not end within the time limit");
        return CALLVEX_ERR_TIMEOUT;
    }
    return 0;
}

void Engine::setRawEvents(bool on) {
    rawEvents_ = on;
}

} // namespace callvex
