#pragma once

#include "script/scriptwatchdog.h"

#include <QJSValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;

// One JavaScript engine with the ECMAScript built-ins only: no console, no Qt or host objects, no module
// loading. Every request runs under the watchdog; a request that runs away fails, and the engine is then
// rebuilt and given its recovery code, so whatever the script piled up is gone. The bounds on large built-in
// results are set just before the first request, so our own start-up code does not wait for them. The engine
// itself is made at the first request, not with the object: a handle that is replaced or dropped before it is
// used (a document that is parsed right after it is made) costs no engine start.
class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // Starts the engine when it has not started yet; false when the sandbox could not be set up, and every
    // request then fails.
    bool IsReady() { return Start(); }

    // Code of our own run before any request (support functions, globals): no sandbox needed yet. With
    // arguments, the code is a function expression that is called with them, so long texts reach the engine
    // without being compiled as literals.
    bool RunTrustedCode(const QString &code, const QStringList &arguments = {});
    // The value of our own code, for start-up code that wires things up from here; empty on failure.
    std::optional<QJSValue> EvaluateTrusted(const QString &code);
    // The global object and a new object, for the same start-up code (the engine is started first).
    QJSValue GlobalObject();
    QJSValue NewObject();

    // The four requests. Any failure (a script error, an exception, an interruption) gives false, the empty
    // string or 0.
    bool RunCode(const QString &code);
    bool EvalTruth(const QString &code);
    QString EvalText(const QString &code);
    double EvalNumber(const QString &code);

    // Our own code for every fresh engine: run when the engine starts and again when it is rebuilt after a
    // request that ran away, before the recovery.
    void SetStartup(std::function<void(ScriptEngine &)> code) { startup = std::move(code); }

    // Given the fresh engine that replaces one whose request ran away, after the start-up code.
    void SetRecovery(std::function<void(ScriptEngine &)> recovery) { recover = std::move(recovery); }

    // How long a request, and all of them together, may run, and how much the process may grow meanwhile. A
    // request past the total or the deadline fails at once without running.
    ScriptWatchdog::Limits limits;

    // Set by an owner that gives the engine nothing but data and its own code: the bounds against hostile code
    // are set up only once this is cleared, before the first request that carries code from elsewhere.
    bool dataOnly = false;

    // Interruptions seen by this engine so far.
    int RunawayCount() const { return runaways; }

private:
    using Clock = ScriptWatchdog::Clock;

    // asText: the value comes back as a string, converted under the same watch as the evaluation.
    std::optional<QJSValue> Evaluate(const QString &code, bool asText = false);
    std::optional<QJSValue> EvaluateOnce(const QString &code, Clock::time_point deadline, bool asText,
                                         bool &interrupted);
    std::optional<QJSValue> EvaluateOwnCode(const QString &code);
    bool Start();
    void CreateEngine();
    bool Harden();

    std::unique_ptr<QJSEngine> js;
    std::function<void(ScriptEngine &)> startup;
    std::function<void(ScriptEngine &)> recover;
    QJSValue textConverter;
    Clock::duration spent{};
    bool started = false;
    int runaways = 0;
    bool hardened = false;
};
