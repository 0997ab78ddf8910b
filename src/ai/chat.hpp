#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/chat_request.hpp"
#include "ai/credential_store.hpp"
#include "core/dispatcher.hpp"
#include "core/events.hpp"
#include "core/executor.hpp"
#include "net/http_client.hpp"

namespace nimbara::ai {

// The ids the page asked to stop. An id stays until its chat ends; ids of chats that already
// ended, or never ran, stay for good (they are a few bytes each, and ids are random).
class CancelList {
  public:
    void add(std::string id);
    bool contains(std::string_view id) const;
    void remove_all(std::string_view id);

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> ids_;
};

// The client chats stream on, built at the first chat and kept for the life of the process. When
// it cannot be built this throws std::runtime_error with the client's words, and the next call
// tries again: a chat fails, the program goes on.
HttpClient& chat_http_client();

struct ChatOptions {
    // Looked up when a chat starts, so the client is built only when first needed. May throw as
    // chat_http_client does; the chat then ends with the exception's text.
    std::function<HttpClient&()> client = chat_http_client;
    std::chrono::milliseconds connect_timeout{15'000};
};

// Streamed chats. A chat's start (address check, key read) runs on the executor; from the send
// on it belongs to the HTTP client's thread, so no worker waits on a stream and any number of
// chats run at once. Every started chat ends with exactly one done event, after its last delta.
class ChatService : public std::enable_shared_from_this<ChatService> {
  public:
    static std::shared_ptr<ChatService> create(CredentialStore& store, EventSink& events,
                                               Executor& executor, ChatOptions options = {});

    void start(ChatRequest request);
    void cancel(std::string id) { cancelled_.add(std::move(id)); }
    // The page that started every running chat is gone (its process ended, or it was replaced):
    // they are stopped as ai_cancel stops one, as nobody follows them any more.
    void cancel_all();
    const CancelList& cancelled() const { return cancelled_; }

  private:
    ChatService(CredentialStore& store, EventSink& events, Executor& executor, ChatOptions options)
        : store_(store), events_(events), executor_(executor), options_(std::move(options)) {}
    void run(const ChatRequest& request);
    void finish(const std::string& id, std::optional<std::string> error);

    CredentialStore& store_;
    EventSink& events_;
    Executor& executor_;
    ChatOptions options_;
    CancelList cancelled_;
    std::mutex running_mutex_;
    std::vector<std::string> running_;  // ids of started chats without their done event yet
};

// ai_chat and ai_cancel on the service; secret_has, secret_set and secret_delete on its store.
void register_ai_commands(Dispatcher& dispatcher, const std::shared_ptr<ChatService>& chats,
                          CredentialStore& store);

}  // namespace nimbara::ai

namespace nimbara {
using ai::register_ai_commands;
}  // namespace nimbara
