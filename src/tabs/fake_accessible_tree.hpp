/*
 * An in-memory AccessibleTree for tests: nodes live in a map keyed by bus and path, and every read
 * except open and generation first goes through tick. tick counts the call and moves the private
 * clock on by per_call, so code that times itself with now() sees time pass with each read. The
 * counters opens, calls and pid_calls, and the children_asked list, let a test check how many
 * reads a walk made and which nodes it expanded. A ref with no entry in the map answers nullopt
 * for role, children and extents alike.
 */
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tabs/accessible_tree.hpp"

namespace nimbara {

// Orders refs by bus name first and then by path, so AccessibleRef can serve as the key of the
// nodes map below.
inline bool operator<(const AccessibleRef& a, const AccessibleRef& b) {
    return a.bus != b.bus ? a.bus < b.bus : a.path < b.path;
}

// An accessibility tree in memory with a clock of its own: every read moves the clock on by
// `per_call`, so time limits can be tested without waiting.
class FakeAccessibleTree final : public AccessibleTree {
  public:
    struct Node {
        std::optional<std::uint32_t> role;
        // A node in the map has no children by default, which is an answer rather than a failed
        // read; set this to nullopt to make GetChildren fail for that node.
        std::optional<std::vector<AccessibleRef>> children = std::vector<AccessibleRef>{};
        std::optional<Rect> extents;
    };

    bool available = true;
    std::optional<std::vector<AccessibleRef>> apps = std::vector<AccessibleRef>{};
    std::map<std::string, std::uint32_t> pids;  // by bus name
    std::map<AccessibleRef, Node, std::less<>> nodes;
    std::chrono::milliseconds per_call{0};
    std::chrono::steady_clock::time_point clock{};
    std::uint64_t gen = 1;

    int opens = 0;
    int calls = 0;
    int pid_calls = 0;
    std::vector<AccessibleRef> children_asked;

    static constexpr const char* kBus = ":1.7";
    static AccessibleRef ref(const std::string& path, const std::string& bus = kBus) {
        return {bus, path};
    }
    // Goes through operator[], so a node is created on first use and tests can build the tree by
    // assigning fields.
    Node& at(const std::string& path, const std::string& bus = kBus) {
        return nodes[ref(path, bus)];
    }

    bool open() override {
        ++opens;
        return available;
    }
    std::optional<std::vector<AccessibleRef>> applications() override {
        tick();
        return apps;
    }
    std::optional<std::uint32_t> bus_pid(const std::string& bus) override {
        tick();
        ++pid_calls;
        auto it = pids.find(bus);
        if (it == pids.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::uint32_t> role(const AccessibleRef& node) override {
        tick();
        const Node* n = find(node);
        return n ? n->role : std::nullopt;
    }
    std::optional<std::vector<AccessibleRef>> children(const AccessibleRef& node) override {
        tick();
        children_asked.push_back(node);
        const Node* n = find(node);
        return n ? n->children : std::nullopt;
    }
    std::optional<Rect> extents(const AccessibleRef& node) override {
        tick();
        const Node* n = find(node);
        return n ? n->extents : std::nullopt;
    }
    std::uint64_t generation() const override { return gen; }

    std::chrono::steady_clock::time_point now() const { return clock; }

  private:
    void tick() {
        ++calls;
        clock += per_call;
    }
    const Node* find(const AccessibleRef& node) const {
        auto it = nodes.find(node);
        return it == nodes.end() ? nullptr : &it->second;
    }
};

}  // namespace nimbara
