// Scale figures for the scan into the visible pending list and for a suffix
// rename of every listed file, each against the bare Win32 loop doing the same
// file-system work in the same run. It prints figures; it passes no verdict.
//
//   scale_bench scan ROOT [ROUNDS]     bare FindFirstFileA walk vs the scan
//   scale_bench rename TREE_A TREE_B   bare MoveFileA loop on A vs a run on B
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "core/rename.h"
#include "core/scan.h"
#include "platform/win32/win32_file_system.h"
#include "ui/main_window.h"

namespace velmora {
namespace {

using bench::bare_walk;
using bench::print_memory;
using bench::seconds;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class NoEvents : public MainWindowEvents {
public:
    void on_created(MainWindow&) override {}
    void on_clicked(MainWindow&, Button) override {}
    void on_banner_pressed(MainWindow&, int, int, int) override {}
};

// The real window, shown, so the list box pays for being visible.
std::unique_ptr<MainWindow> shown_window(NoEvents& events) {
    auto window = MainWindow::create(GetModuleHandleA(nullptr), events);
    if (!window) {
        std::fprintf(stderr, "cannot create the window\n");
        std::exit(2);
    }
    window->show();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    return window;
}

int bench_scan(const std::string& root, int rounds) {
    NoEvents events;
    auto window = shown_window(events);
    ControlOperations& controls = window->operations();
    Win32FileSystem fs;
    controls.set_text(EditBox::编辑框1, root);
    controls.set_text(EditBox::编辑框4, "*.*");
    SendMessageA(window->hwnd_of(Control::选择框1), BM_SETCHECK, BST_CHECKED, 0);

    std::vector<double> walk_times, scan_times;
    std::size_t walked = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> files;
        double start = seconds();
        bare_walk(root, files);
        walk_times.push_back(seconds() - start);
        walked = files.size();

        start = seconds();
        scan(controls, fs);
        scan_times.push_back(seconds() - start);
    }
    int listed = controls.item_count();
    double walk = median(walk_times), scanned = median(scan_times);
    std::printf("files: walked %zu, listed %d\n", walked, listed);
    std::printf("bare walk: median %.3f s, best %.3f s (%d rounds)\n", walk,
                *std::min_element(walk_times.begin(), walk_times.end()), rounds);
    std::printf("scan into the visible list: median %.3f s, best %.3f s\n", scanned,
                *std::min_element(scan_times.begin(), scan_times.end()));
    std::printf("ratio scan / walk (medians): %.2f\n", scanned / walk);
    print_memory();
    return listed == static_cast<int>(walked) ? 0 : 1;
}

int bench_rename(const std::string& tree_a, const std::string& tree_b) {
    std::size_t files = 0;
    int moved = 0;
    double bare = bench::bare_rename_loop(tree_a, files, moved);
    double start;

    NoEvents events;
    auto window = shown_window(events);
    ControlOperations& controls = window->operations();
    Win32FileSystem fs;
    controls.set_text(EditBox::编辑框1, tree_b);
    SendMessageA(window->hwnd_of(Control::选择框1), BM_SETCHECK, BST_CHECKED, 0);
    scan(controls, fs);
    int listed = controls.item_count();
    controls.set_text(EditBox::编辑框2, "TAG");
    start = seconds();
    batch_rename(controls, fs, Rule::suffix);
    double run = seconds() - start;
    int left = controls.item_count();

    std::printf("files: %zu; bare loop renamed %d; run renamed %d of %d\n", files, moved,
                listed - left, listed);
    std::printf("bare MoveFileA loop: %.3f s\n", bare);
    std::printf("suffix rename of the visible list: %.3f s\n", run);
    std::printf("ratio run / loop: %.3f\n", run / bare);
    print_memory();
    return moved == listed && left == 0 ? 0 : 1;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "scan") == 0) {
        return velmora::bench_scan(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 4 && std::strcmp(argv[1], "rename") == 0) {
        return velmora::bench_rename(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: scale_bench scan ROOT [ROUNDS] | rename TREE_A TREE_B\n");
    return 2;
}
