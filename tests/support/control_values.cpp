/*
 * Keeps every control's value in plain fields, and routes each control operation except
 * process_pending_events through touch, so a test can count accesses made after close(). Events
 * posted by the test wait in a queue until the core calls process_pending_events, which runs them
 * in order inside that call.
 */
#include "control_values.h"

#include "core/scan.h"

namespace velmora::test_support {

ControlValues::ControlValues() {
    // The pattern box starts as *.*, so a scan with no pattern set lists everything.
    texts_[index(EditBox::编辑框4)] = "*.*";
}

void ControlValues::touch() {
    // Counts rather than fails, so the run goes on and the test reads the count afterwards.
    if (closed_) ++touched_after_close_;
}

Text ControlValues::get_text(EditBox box) {
    touch();
    return texts_[index(box)];
}

void ControlValues::set_text(EditBox box, const Text& text) {
    touch();
    texts_[index(box)] = text;
}

void ControlValues::set_disabled(Button button, bool disabled) {
    touch();
    disabled_[index(button)] = disabled;
}

bool ControlValues::is_ticked() {
    touch();
    return ticked_;
}

int ControlValues::item_count() {
    touch();
    return static_cast<int>(items_.size());
}

Text ControlValues::item_text(int index) {
    touch();
    if (index < 0 || index >= static_cast<int>(items_.size())) return Text();
    return items_[static_cast<std::size_t>(index)];
}

int ControlValues::append_item(const Text& text) {
    touch();
    // At the capacity set by set_capacity the item is dropped and -1 returned; by default the
    // capacity is the largest size_t.
    if (items_.size() >= capacity_) return -1;
    items_.push_back(text);
    return static_cast<int>(items_.size()) - 1;
}

bool ControlValues::delete_item(int index) {
    touch();
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    items_.erase(items_.begin() + index);
    return true;
}

void ControlValues::clear_items() {
    touch();
    items_.clear();
}

void ControlValues::freeze_list(bool frozen) {
    touch();
    frozen_ = frozen;
}

bool ControlValues::process_pending_events() {
    // An event that calls close() stops the loop: later events stay queued, and false tells the
    // caller the window is gone.
    while (!closed_ && !queue_.empty()) {
        auto event = std::move(queue_.front());
        queue_.pop_front();
        event();
    }
    return !closed_;
}

std::vector<Text> scan_into(ControlValues& controls, FileSystem& fs, const Text& folder,
                            const Text& pattern, bool ticked) {
    controls.set_text(EditBox::编辑框1, folder);
    controls.set_text(EditBox::编辑框4, pattern);
    controls.tick(ticked);
    scan(controls, fs);
    return controls.items();
}

}  // namespace velmora::test_support
