/*
 * An in-memory Tray for tests. create_item makes an Item that keeps a reference back to the tray,
 * records it in items and returns it. create_menu records the ids of its list in order, and
 * show_icon keeps the icon, tooltip and handler and sets shown. Failures are injected by key
 * through create_errors (an item id, "menu" or "icon") and set_text_errors (an item id). Each
 * injected failure leaves the recorded state unchanged. Items hold a reference to the tray, so the
 * tray must outlive them.
 */
#pragma once

#include <map>

#include "shell/tray.hpp"

namespace nimbara {

// An in-memory tray: records the menu and the icon, and lets a test click an item by id.
class FakeTray final : public Tray {
  public:
    class Item final : public TrayMenuItem {
      public:
        Item(FakeTray& tray, std::string id, std::string initial)
            : tray_(tray), id_(std::move(id)), text(std::move(initial)) {}
        const std::string& id() const override { return id_; }
        Status set_text(std::string_view t) override {
            // The map is read on every call, so a test can inject an error after the item exists.
            if (auto bad = tray_.set_text_errors.find(id_); bad != tray_.set_text_errors.end())
                return Status::failure(bad->second);
            text = t;
            return {};
        }

      private:
        FakeTray& tray_;
        std::string id_;

      public:
        std::string text;
    };

    // Failures to inject, by item id (or "menu" / "icon").
    std::map<std::string, std::string> create_errors, set_text_errors;
    std::vector<std::shared_ptr<Item>> items;
    std::vector<std::string> menu;  // item ids in menu order
    bool shown = false;
    TrayIcon icon;
    std::string tooltip;
    MenuHandler handler;

    Outcome<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id,
                                                       std::string_view text) override {
        if (auto bad = create_errors.find(std::string(id)); bad != create_errors.end())
            return Outcome<std::shared_ptr<TrayMenuItem>>::failure(bad->second);
        items.push_back(std::make_shared<Item>(*this, std::string(id), std::string(text)));
        // The returned pointer shares ownership with items, so text set through it shows up in
        // texts().
        return std::shared_ptr<TrayMenuItem>(items.back());
    }
    Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& list) override {
        // operator[] is reached only after count has found the key, so it inserts no empty entry.
        if (create_errors.count("menu")) return Status::failure(create_errors["menu"]);
        for (const auto& i : list) menu.push_back(i->id());
        return {};
    }
    Status show_icon(const TrayIcon& i, std::string_view tip, MenuHandler h) override {
        if (create_errors.count("icon")) return Status::failure(create_errors["icon"]);
        icon = i;
        tooltip = tip;
        handler = std::move(h);
        shown = true;
        return {};
    }

    // Calls the handler given to show_icon, so show_icon must have succeeded first.
    void click(const std::string& id) const { handler(id); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->text);
        return out;
    }
};

}  // namespace nimbara
