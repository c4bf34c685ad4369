/*
 * Sets up the process, builds the main window and routes its events to the core work. run_program
 * limits DLL search, starts OLE and makes the program's folder current before creating the window
 * with a ProgramEvents bound to one Win32FileSystem. Clicks on 按钮1 fill 编辑框1 from a folder dialog,
 * 按钮2 and 按钮3 rename by suffix and by prefix, 按钮4 scans.
 */
#include "ui/program.h"

#include <ole2.h>

#include "core/rename.h"
#include "core/scan.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_file_system.h"
#include "ui/fatal.h"
#include "ui/shell.h"
#include "ui/site.h"

namespace velmora {

// A click can be delivered after the window was closed, so nothing runs once it is gone.
void on_button_clicked(MainWindow& window, FileSystem& fs, Button button) {
    if (!window.alive()) return;
    switch (button) {
        case Button::按钮1: {
            Text folder = browse_for_folder(kBrowseInstruction);
            // The dialog runs its own loop: the window may be gone by now.
            // A cancel empties the box on purpose.
            if (window.alive()) window.operations().set_text(EditBox::编辑框1, folder);
            break;
        }
        case Button::按钮2:
            batch_rename(window.operations(), fs, Rule::suffix);
            break;
        case Button::按钮3:
            batch_rename(window.operations(), fs, Rule::prefix);
            break;
        case Button::按钮4:
            scan(window.operations(), fs);
            break;
    }
}

void ProgramEvents::on_created(MainWindow& window) {
    open_web_address(site_address());
    // run_program made the program's folder current before creating the window, so the box starts
    // with that folder.
    window.operations().set_text(EditBox::编辑框1, current_folder());
}

void ProgramEvents::on_clicked(MainWindow& window, Button button) {
    on_button_clicked(window, fs_, button);
}

void ProgramEvents::on_banner_pressed(MainWindow&, int, int, int) {
    open_web_address(site_address());
}

int run_program(HINSTANCE instance) {
    limit_dll_search_to_system();
    OleInitialize(nullptr);
    make_program_folder_current();

    Win32FileSystem fs;
    ProgramEvents events(fs);
    std::unique_ptr<MainWindow> window = MainWindow::create(instance, events);
    if (!window) fatal_error("载入启动窗口失败");
    window->show();
    run_message_loop(*window);
    // The window is destroyed here, while OLE is still initialized.
    window.reset();

    OleUninitialize();
    return 0;
}

}  // namespace velmora
