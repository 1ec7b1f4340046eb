/*
 * Checks a script host that runs JScript-style code in an embedded engine. A language must be
 * chosen with SetLanguage before AddCode, Eval or Run do anything, and code loaded with AddCode
 * stays defined for later calls. Each result comes back as a ScriptValue tagged with its kind.
 * Failures return E_FAIL and leave an explanation in LastError. Time and memory limits stop
 * runaway scripts without leaving the host unusable, and the global object offers only the
 * language's own built-ins.
 */
#include <gtest/gtest.h>

#include "logic/ScriptHost.h"

namespace banneret {
namespace {

// Builds a host already set to JScript and loads code only when it is not empty; a failed load
// prints LastError into the test output so the script error is visible.
Ref<ScriptHost> Host(const char* code = "") {
    auto host = MakeRef<ScriptHost>();
    EXPECT_EQ(host->SetLanguage("JScript"), S_OK);
    if (*code) {
        EXPECT_EQ(host->AddCode(code), S_OK) << host->LastError();
    }
    return host;
}

TEST(ScriptHost, LanguagesAndCallsWithoutAnEngine) {
    // Every spelling listed counts as a supported language, including the all-lower-case one.
    for (const char* name : {"JScript", "JavaScript", "ECMAScript", "javascript"})
        EXPECT_TRUE(ScriptHost::IsLanguage(name)) << name;
    ScriptHost host;
    ScriptValue out;
    // Before a language is chosen every entry point answers E_PENDING, while an unsupported
    // language name is refused outright with E_INVALIDARG.
    EXPECT_EQ(host.Eval("1", out), E_PENDING);
    EXPECT_EQ(host.Run("f", {}, out), E_PENDING);
    EXPECT_EQ(host.SetLanguage("VBScript"), E_INVALIDARG);
    EXPECT_EQ(host.AddCode("var a = 1;"), E_PENDING); // no language taken
}

TEST(ScriptHost, CodeStaysAndResultsKeepTheirKind) {
    // base is set by the loaded code and read later by add, so add(1, 1) gives 1 + 1 + 40 = 42
    // only if the code stays loaded between calls.
    auto host = Host("var base = 40; function add(a, b) { return a + b + base; }");
    ScriptValue out;
    ASSERT_EQ(host->Eval("add(1, 1)", out), S_OK);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Number);
    EXPECT_EQ(out.number, 42);
    ASSERT_EQ(host->Eval("base > 10", out), S_OK);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Bool);
    EXPECT_TRUE(out.boolean);
    ASSERT_EQ(host->Eval("'<Choice/>'", out), S_OK);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Text);
    EXPECT_EQ(out.text, "<Choice/>");
    // An object has no matching kind and comes back as Other, while undefined comes back as Empty.
    ASSERT_EQ(host->Eval("({})", out), S_OK);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Other);
    ASSERT_EQ(host->Eval("undefined", out), S_OK);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Empty);
    // A script error gives an empty result and says why.
    EXPECT_EQ(host->Eval("nosuch()", out), E_FAIL);
    EXPECT_EQ(out.kind, ScriptValue::Kind::Empty);
    EXPECT_NE(host->LastError().find("nosuch"), std::string::npos) << host->LastError();
    // Calling a function the script never defined fails the same way as a script error.
    EXPECT_EQ(host->Run("missing", {}, out), E_FAIL);
}

TEST(ScriptHost, ArgumentsArriveInOrderWithTheirTypes) {
    auto host = Host("function f() { var s = []; for (var i = 0; i < arguments.length; ++i)"
                     " s.push(typeof arguments[i] + ':' + arguments[i]); return s.join('|'); }");
    ScriptValue out;
    ASSERT_EQ(host->Run("f",
                        {GameValue::Integer(7), GameValue::Text("Red Ulf"), GameValue::Double(1500.5),
                         GameValue::Number(2.5f), GameValue{}},
                        out),
              S_OK);
    // Integer, Double and float Number all reach the script as numbers. 2.5f is exact in a float,
    // so no rounding shows, and a default GameValue arrives as undefined.
    EXPECT_EQ(out.text, "number:7|string:Red Ulf|number:1500.5|number:2.5|undefined:undefined");
}

TEST(ScriptHost, AnEndlessLoopStopsAtTheLimitAndTheHostGoesOn) {
    auto host = Host("var n = 0; function spin() { while (true) { ++n; } }");
    ScriptValue out;
    // The default limit, once.
    EXPECT_EQ(host->Run("spin", {}, out), E_FAIL);
    // The error text names the default limit, 2000 ms.
    EXPECT_NE(host->LastError().find("2000 ms"), std::string::npos) << host->LastError();
    EXPECT_EQ(out.kind, ScriptValue::Kind::Empty);
    // A script that catches the stop cannot keep going.
    host->SetTimeLimit(50);
    // The catch swallows the first stop, yet the call still fails, so a script cannot outlast the
    // limit. AddCode runs its code under the same limit as Eval and Run.
    EXPECT_EQ(host->AddCode("for (;;) { try { for (;;) {} } catch (e) {} }"), E_FAIL);
    EXPECT_EQ(host->Eval("while (true) {}", out), E_FAIL);
    // The engine still answers afterwards.
    ASSERT_EQ(host->Eval("n > 0", out), S_OK);
    EXPECT_TRUE(out.boolean);
}

TEST(ScriptHost, TheGlobalObjectIsBare) {
    auto host = Host();
    ScriptValue out;
    for (const char* name :
         {"require", "print", "alert", "Duktape", "process", "load", "readFile", "File", "XMLHttpRequest",
          "ActiveXObject", "WScript", "Packages", "java", "fetch", "module", "exports", "system", "os"}) {
        ASSERT_EQ(host->Eval(std::string("typeof ") + name, out), S_OK) << name;
        EXPECT_EQ(out.text, "undefined") << name;
    }
    // The language's own built-ins are there.
    ASSERT_EQ(host->Eval("typeof Math.max + typeof JSON.stringify", out), S_OK);
    EXPECT_EQ(out.text, "functionfunction");
    // Nothing reaches the engine's internals through the constructor chain either.
    ASSERT_EQ(host->Eval("typeof (function(){}).constructor('return this')().Duktape", out), S_OK);
    EXPECT_EQ(out.text, "undefined");
}

TEST(ScriptHost, MemoryIsBounded) {
    auto host = Host();
    ScriptValue out;
    // Doubling s on each pass reaches the memory bound quickly. The call fails instead of the
    // process, and the next Eval works normally.
    EXPECT_EQ(host->Eval("var s = 'x'; while (true) s = s + s;", out), E_FAIL);
    ASSERT_EQ(host->Eval("1 + 1", out), S_OK);
    EXPECT_EQ(out.number, 2);
}

} // namespace
} // namespace banneret
