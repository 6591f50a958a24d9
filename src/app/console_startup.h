#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace zv {

class AuthBloc;
class BoxStore;
class MainWindow;
class PermissionCubit;

// What the console window holds for the life of the process. Pages registered with the
// router later take the root's state holders from here.
struct ConsoleRoot {
    ConsoleRoot();
    ~ConsoleRoot();
    std::unique_ptr<BoxStore> boxes;
    std::shared_ptr<AuthBloc> authBloc;
    std::shared_ptr<PermissionCubit> permissionCubit;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QWidget> failurePage;
};

// Registers every page of the application's and the seller shell's routes, their holders taken
// from `root` when a page is built (its window may still be missing).
void registerConsolePages(ConsoleRoot &root);

// The main console's start-up, each step after the one before; a failing step shows the
// start failure page.
QCoro::Task<> startConsole(ConsoleRoot &root);

// Tears down in the reverse order of start-up: window and holders, registry, box store.
void shutDownConsole(ConsoleRoot &root);

} // namespace zv
