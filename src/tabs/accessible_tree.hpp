#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.hpp"

namespace nimbara {

// One object of the desktop's accessibility tree: the bus name of the application that serves it
// and its object path there.
struct AccessibleRef {
    std::string bus;
    std::string path;

    friend bool operator==(const AccessibleRef&, const AccessibleRef&) = default;
};

// The path an application gives for a child it could not produce.
inline constexpr std::string_view kNullAccessiblePath = "/org/a11y/atspi/null";

// Roles the tab probe cares about.
inline constexpr std::uint32_t kRolePageTab = 37;
inline constexpr std::uint32_t kRoleDocumentFrame = 82;
inline constexpr std::uint32_t kRoleFirstDocumentKind = 92;  // spreadsheet … email
inline constexpr std::uint32_t kRoleLastDocumentKind = 96;

inline bool is_document_role(std::uint32_t role) {
    return role == kRoleDocumentFrame ||
           (role >= kRoleFirstDocumentKind && role <= kRoleLastDocumentKind);
}

// What the tab probe asks of the desktop's accessibility tree. Every read answers "nothing" when it
// fails or takes too long: applications come and go, and a hung one must not stall the probe.
class AccessibleTree {
  public:
    virtual ~AccessibleTree() = default;

    // Finds and joins the accessibility bus; false when the desktop has none.
    virtual bool open() = 0;
    // The applications registered on the bus, as their root objects.
    virtual std::optional<std::vector<AccessibleRef>> applications() = 0;
    // The process behind a bus name.
    virtual std::optional<std::uint32_t> bus_pid(const std::string& bus) = 0;
    virtual std::optional<std::uint32_t> role(const AccessibleRef& node) = 0;
    virtual std::optional<std::vector<AccessibleRef>> children(const AccessibleRef& node) = 0;
    // The object's rectangle in screen pixels.
    virtual std::optional<Rect> extents(const AccessibleRef& node) = 0;
    // Changes whenever the bus is joined again: bus names seen before may name others then.
    virtual std::uint64_t generation() const = 0;
};

// x, y, width and height as a rectangle; edges beyond the 32-bit range are held at its ends.
Rect rect_from_extents(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

}  // namespace nimbara
