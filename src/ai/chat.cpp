#include "ai/chat.hpp"

#include <algorithm>

#include "ai/chat_stream.hpp"
#include "ai/secrets.hpp"
#include "core/event_table.hpp"
#include "core/text.hpp"

namespace nimbara::ai {
namespace {

// The longest start of valid UTF-8 text that takes at most `units` UTF-16 code units.
std::string_view first_utf16_units(std::string_view utf8, std::size_t units) {
    std::size_t at = 0;
    while (at < utf8.size()) {
        Utf8Step step = decode_utf8_at(utf8, at);
        std::size_t width = step.code_point > 0xFFFF ? 2 : 1;
        if (width > units) break;
        units -= width;
        at += step.length;
    }
    return utf8.substr(0, at);
}

}  // namespace

void CancelList::add(std::string id) {
    std::lock_guard lock(mutex_);
    ids_.push_back(std::move(id));
}

bool CancelList::contains(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void CancelList::remove_all(std::string_view id) {
    std::lock_guard lock(mutex_);
    std::erase(ids_, id);
}

HttpClient& chat_http_client() {
    // Not the shared client: that one ends the process when it cannot be built, and a chat must
    // only fail. Never destroyed, for the same reason as the shared one (callbacks during exit);
    // an initialisation that throws is run again at the next call.
    static HttpClient* client = new HttpClient(ClientConfig::from_process_environment());
    return *client;
}

std::shared_ptr<ChatService> ChatService::create(CredentialStore& store, EventSink& events,
                                                 Executor& executor, ChatOptions options) {
    return std::shared_ptr<ChatService>(
        new ChatService(store, events, executor, std::move(options)));
}

void ChatService::start(ChatRequest request) {
    {
        std::lock_guard lock(running_mutex_);
        running_.push_back(request.id);
    }
    executor_.post([self = shared_from_this(), request = std::move(request)] {
        try {
            self->run(request);
        } catch (const std::exception& e) {
            self->finish(request.id, std::string("internal error: ") + e.what());
        }
    });
}

void ChatService::finish(const std::string& id, std::optional<std::string> error) {
    json payload = {{"id", id}, {"error", nullptr}};
    if (error) payload["error"] = std::move(*error);
    // Often on the client's thread, which never waits for the page; the event is a few bytes.
    events_.emit_unwaited(event::kAiDone, std::move(payload));
    cancelled_.remove_all(id);
    std::lock_guard lock(running_mutex_);
    if (auto it = std::find(running_.begin(), running_.end(), id); it != running_.end())
        running_.erase(it);
}

void ChatService::cancel_all() {
    std::vector<std::string> ids;
    {
        std::lock_guard lock(running_mutex_);
        ids = running_;
    }
    for (std::string& id : ids) cancelled_.add(std::move(id));
}

void ChatService::run(const ChatRequest& request) {
    auto base = normalize_base_url(request.base_url);
    if (!base) return finish(request.id, base.error());
    std::optional<std::string> key = read_secret(store_, "ai-" + request.provider);
    if (!key && !key_optional(request.provider))
        return finish(request.id, std::string(kMissingKey));
    // libcurl would put a line break inside a header on the wire as it is.
    if (key && has_control_character(*key))
        return finish(request.id,
                      std::string(kConnectFailed) + "API key contains a control character");

    HttpClient* client = nullptr;
    try {
        client = &options_.client();
    } catch (const std::exception& e) {
        return finish(request.id, std::string(e.what()));
    }

    StreamRequest http = build_chat_request(request, base.value(), key);
    key.reset();
    http.connect_timeout = options_.connect_timeout;

    // Owned by the client's thread from here on.
    struct Stream {
        Stream(std::string i, ChatKind kind) : id(std::move(i)), reader(kind) {}
        std::string id;
        ChatStreamReader reader;
        std::size_t units = 0;  // of the answer so far, in UTF-16 code units as the page counts
        bool ended = false;
        std::optional<std::string> error;
    };
    auto stream = std::make_shared<Stream>(request.id, chat_kind(request.provider));
    auto self = shared_from_this();

    StreamHandlers handlers;
    handlers.chunk = [self, stream](std::string_view bytes) {
        if (self->cancelled_.contains(stream->id)) return false;
        auto read = stream->reader.feed(bytes);
        for (auto& text : read.deltas) {
            // Ended here too, not only by the page: a page that is busy could not stop it.
            std::size_t units = utf16_length(text);
            bool cut = units > kMaxAnswerUnits - stream->units;
            if (cut) text = first_utf16_units(text, kMaxAnswerUnits - stream->units);
            stream->units += units;
            if (!text.empty())
                self->events_.emit_unwaited(event::kAiDelta,
                                            {{"id", stream->id}, {"text", std::move(text)}});
            if (cut) {
                read.ended = true;
                read.error = std::string(kAnswerTooLong);
                break;
            }
        }
        if (!read.ended) return true;
        stream->ended = true;
        stream->error = std::move(read.error);
        return false;
    };
    // While the page is far behind, the transfer waits instead of the client's thread, which
    // carries every other chat and their time-outs.
    handlers.ready = [self] { return self->events_.has_room(); };
    // A server that goes silent would otherwise hold a stopped chat's connection for good.
    handlers.poll = [self, stream] { return !self->cancelled_.contains(stream->id); };
    handlers.end = [self, stream](const StreamEnd& end) {
        using Kind = StreamEnd::Kind;
        if (stream->ended) return self->finish(stream->id, std::move(stream->error));
        std::optional<std::string> error;
        switch (end.kind) {
            case Kind::Finished:
            case Kind::Stopped:
                break;
            case Kind::ErrorStatus:
                error = error_status_text(end.status, end.body);
                break;
            case Kind::SendFailed:
            case Kind::ReadFailed:
                // A failure after Stop is only the stop taking effect.
                if (!self->cancelled_.contains(stream->id))
                    error = std::string(end.kind == Kind::SendFailed ? kConnectFailed
                                                                     : kConnectionLost) +
                            end.error;
                break;
        }
        self->finish(stream->id, std::move(error));
    };
    client->post_stream(std::move(http), std::move(handlers));
}

void register_ai_commands(Dispatcher& dispatcher, const std::shared_ptr<ChatService>& chats,
                          CredentialStore& store) {
    dispatcher.on_start("ai_chat",
                        [chats](const Args& args) { chats->start(ChatRequest::from_args(args)); });
    dispatcher.on_body("ai_cancel", [chats](const Args& args) {
        chats->cancel(args.str("id"));
        return CommandResult::success();
    });
    register_secret_commands(dispatcher, store);
}

}  // namespace nimbara::ai
