#include "core/rename.h"

#include <vector>

#include "core/wtf8.h"

namespace velmora {
namespace {

// The run over the pending list: the list is read item by item and the texts
// from their boxes for each file, as the window holds them.
class WindowRun : public RenameRun {
public:
    WindowRun(ControlOperations& controls, Rule rule)
        : controls_(controls),
          tag_box_(rule == Rule::suffix ? EditBox::编辑框2 : EditBox::编辑框3) {}
    Text path(int k) override { return controls_.item_text(k); }
    Text tag() override { return controls_.get_text(tag_box_); }
    Text filter() override { return controls_.get_text(EditBox::编辑框5); }
    void after_rename(int, const Text& from, const Text&, RenameOutcome outcome) override {
        if (outcome != RenameOutcome::renamed) failed.push_back(from);
    }

    std::vector<Text> failed;

private:
    ControlOperations& controls_;
    EditBox tag_box_;
};

}  // namespace

template <TextWalk W>
Text compute_new_path(const Text& path, Rule rule, const Text& tag, const Text& filter) {
    Text result;
    compute_new_path<W>(path, rule, tag, filter, result);
    return result;
}

template <TextWalk W>
void compute_new_path(const Text& path, Rule rule, const Text& tag, const Text& filter,
                      Text& result) {
    Text anchor;
    if (rule == Rule::suffix) {
        // Without a full stop the anchor is "." and the whole path, which
        // cannot occur in the path: nothing is inserted.
        std::int32_t p = last_position<W>(path, ".");
        anchor = join(".", right_part(path, length(path) - p));
    } else {
        std::int32_t p = last_position<W>(path, "\\");
        anchor = right_part(path, length(path) - p);
    }
    if (filter.empty()) {
        // The filter removes nothing (and copies nothing).
        replace_all<W>(path, anchor, join(tag, anchor), result);
    } else {
        Text intermediate = replace_all<W>(path, anchor, join(tag, anchor));
        replace_all<W>(intermediate, filter, Text(), result);
    }
    if constexpr (W == TextWalk::wtf8) make_canonical(result);
}

template <TextWalk W>
int run_renames(FileSystem& fs, Rule rule, int count, RenameRun& run) {
    for (int k = 0; k < count; ++k) {
        Text from = run.path(k);
        Text to;
        if (!run.planned_path(k, to)) {
            Text tag = run.tag();
            Text filter = run.filter();
            to = compute_new_path<W>(from, rule, tag, filter);
        }
        if (!run.before_rename(k, from, to)) return k;
        run.after_rename(k, from, to, run.rename(fs, k, from, to));
    }
    return count;
}

template Text compute_new_path<TextWalk::code_page>(const Text&, Rule, const Text&, const Text&);
template Text compute_new_path<TextWalk::wtf8>(const Text&, Rule, const Text&, const Text&);
template void compute_new_path<TextWalk::code_page>(const Text&, Rule, const Text&, const Text&,
                                                    Text&);
template void compute_new_path<TextWalk::wtf8>(const Text&, Rule, const Text&, const Text&, Text&);
template int run_renames<TextWalk::code_page>(FileSystem&, Rule, int, RenameRun&);
template int run_renames<TextWalk::wtf8>(FileSystem&, Rule, int, RenameRun&);

void batch_rename(ControlOperations& controls, FileSystem& fs, Rule rule) {
    int n = controls.item_count();
    if (n <= 0) return;
    // No input is handled during a run, so the list cannot change under it:
    // it is read item by item, and rebuilt once from the failures at the end.
    // Deleting succeeded items one by one costs time in the square of the
    // list's size.
    WindowRun run(controls, rule);
    run_renames(fs, rule, n, run);
    if (run.failed.size() == static_cast<std::size_t>(n)) return;  // the list stays as it was
    replace_items(controls, run.failed);
}

}  // namespace velmora
