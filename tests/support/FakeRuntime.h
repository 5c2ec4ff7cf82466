#pragma once

// A test double of the forms runtime. It keeps the same model of windows the
// real runtime keeps (default instances, loaded or not, the text of every
// text box), records every call in order, counts the references taken and
// released and enforces them as the real runtime does, and can make the Nth
// call of any operation fail.

#include "forms/Contract.h"
#include "forms/Forms.h"
#include "windows/WindowClass.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

class FakeRuntime final : public forms::Runtime {
public:
    explicit FakeRuntime(std::span<const windows::WindowClass* const> table);

    // The `n`th call of `op` from now on (1 = the next one) returns `status`.
    void failNth(forms::Operation op, int n, forms::Status status) { m_contract.failures().failNth(op, n, status); }

    // Program entry: shows the first window of the table.
    void start();
    // Delivers a Click as the real runtime does, through the window's
    // bindings; a RuntimeError raised by the handler propagates.
    forms::Status click(std::string_view window, std::string_view control, std::optional<std::int16_t> index = {});
    // The platform's close command: unloads the window, no handler runs.
    void close(std::string_view window);
    // The user types into a text box.
    void type(std::string_view window, std::string_view textBox, std::string_view text);

    [[nodiscard]] const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    [[nodiscard]] bool isLoaded(std::string_view window) const;
    [[nodiscard]] std::vector<std::string> loadedWindows() const;
    [[nodiscard]] int loadCount(std::string_view window) const;
    [[nodiscard]] bool ended() const { return m_contract.ended(); }
    [[nodiscard]] std::string text(std::string_view window, std::string_view textBox) const;
    // References taken and not yet released, over every object.
    [[nodiscard]] int referencesHeld() const { return m_contract.references().total(); }
    // References still held, released twice or taken of an object that
    // was not there; empty when the program kept every rule.
    [[nodiscard]] std::vector<std::string> referenceProblems() const { return m_contract.references().problems(*this); }
    // The references held to the object of the last Unload when it was made.
    [[nodiscard]] int heldAtLastUnload() const { return m_heldAtLastUnload; }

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
    struct Window {
        const windows::WindowClass* windowClass;
        bool created = false;
        bool loaded = false;
        int loads = 0;
        std::map<std::string, std::string, std::less<>> texts;
    };

    Window* windowOf(forms::ObjectId);
    const Window* windowOf(forms::ObjectId) const;
    int indexOf(std::string_view window) const;
    void load(Window&);
    [[nodiscard]] forms::Target targetOf(forms::ObjectId) const;

    std::vector<Window> m_windows;
    std::vector<std::string> m_calls;
    forms::ContractKeeper m_contract;
    int m_heldAtLastUnload = 0;
};

} // namespace testing_support
