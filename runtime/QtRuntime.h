#pragma once

// The forms runtime on Qt 6 Widgets: keeps one default instance per window
// kind, builds live windows from their descriptions, runs the event loop and
// routes clicks to the handlers of the window that owns the control.

#include "forms/Contract.h"
#include "forms/Forms.h"
#include "runtime/AccessKeys.h"
#include "windows/WindowClass.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace runtime {

class FormWindow;

class QtRuntime final : public forms::Runtime {
public:
    // The table's first window is the start-up window.
    explicit QtRuntime(std::span<const windows::WindowClass* const> table);
    ~QtRuntime() override;
    QtRuntime(const QtRuntime&) = delete;
    QtRuntime& operator=(const QtRuntime&) = delete;

    // Program entry: loads and shows the first window of the table.
    void start();
    // Runs the event loop until the program ends; returns its exit status.
    int exec();
    // Ends the program as End does, with 128 + the signal's number as its
    // status, also while a message box waits for the user.
    void endOnSignal(int signal);

    // An unhandled runtime error is shown on standard error and, where the
    // platform shows windows to anyone, in a message box, before the program
    // ends with status 1. Tests replace the message box.
    using ErrorReporter = std::function<void(const std::string& message)>;
    void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    // Clicks a control of a loaded window as the user would; nothing happens
    // when the window is not loaded or the program has ended.
    void deliverClick(std::string_view window, std::string_view control, std::optional<std::int16_t> index);

    // Windows made from now on carry a title bar and frame the program
    // draws itself (TitleBar.h), for a platform that draws none.
    void drawTitleBars() { m_drawsTitleBars = true; }
    [[nodiscard]] bool drawsTitleBars() const { return m_drawsTitleBars; }

    [[nodiscard]] bool ended() const { return m_contract.ended(); }
    [[nodiscard]] int exitCode() const { return m_exitCode; }
    [[nodiscard]] FormWindow* liveWindow(std::string_view kind) const;
    [[nodiscard]] std::vector<std::string> loadedWindows() const;
    [[nodiscard]] int referencesHeld() const { return m_contract.references().total(); }
    // References still held, released twice or taken of an object that was
    // not there; empty when the program kept every rule. The runtime prints
    // them on standard error when it goes.
    [[nodiscard]] std::vector<std::string> referenceProblems() const { return m_contract.references().problems(*this); }
    // Makes the nth call of an operation from now on return `status`, so
    // that tests can follow the handlers' error paths through live windows.
    void failNth(forms::Operation op, int n, forms::Status status) { m_contract.failures().failNth(op, n, status); }

    void addRef(forms::ObjectId) noexcept override;
    void release(forms::ObjectId) noexcept override;
    forms::Status defaultInstance(std::string_view kind, forms::ObjectId& window) override;
    forms::Status control(forms::ObjectId window, std::string_view name, forms::ObjectId& control) override;
    forms::Status show(forms::ObjectId window) override;
    forms::Status unload(forms::ObjectId window) override;
    void end() override;
    forms::Status setText(forms::ObjectId textBox, std::string_view text) override;
    std::string describe(forms::ObjectId) const override;

private:
    // The live windows report their clicks and closes by their place in the
    // window table.
    friend class FormWindow;
    void deliverClick(std::size_t kind, std::string_view control, std::optional<std::int16_t> index);
    void closedByPlatform(std::size_t kind);

    struct Instance {
        const windows::WindowClass* windowClass;
        bool created = false;
        QPointer<FormWindow> live;
    };

    Instance* instanceOf(forms::ObjectId);
    const Instance* instanceOf(forms::ObjectId) const;
    void destroyLive(Instance&);
    void endWhenNothingIsLoaded();
    void finish(int exitCode);
    void reportUnhandled(const std::string& message);
    [[nodiscard]] forms::Target targetOf(forms::ObjectId) const;

    std::vector<Instance> m_instances;
    // Unloaded windows whose deletion waits for the event loop.
    std::vector<QPointer<FormWindow>> m_unloaded;
    forms::ContractKeeper m_contract;
    ErrorReporter m_reportError;
    bool m_running = false;
    bool m_drawsTitleBars = false;
    int m_exitCode = 0;
    // Watches every key press of the application while the runtime runs.
    AccessKeys m_accessKeys;
};

} // namespace runtime
