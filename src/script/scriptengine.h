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
// results are set just before the first request, so our own start-up code does not wait for them.
class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // False when the sandbox could not be set up; every request then fails.
    bool IsReady() const { return js != nullptr; }

    // Code of our own run before any request (support functions, globals): no sandbox needed yet. With
    // arguments, the code is a function expression that is called with them, so long texts reach the engine
    // without being compiled as literals.
    bool RunTrustedCode(const QString &code, const QStringList &arguments = {});

    // The four requests. Any failure (a script error, an exception, an interruption) gives false, the empty
    // string or 0.
    bool RunCode(const QString &code);
    bool EvalTruth(const QString &code);
    QString EvalText(const QString &code);
    double EvalNumber(const QString &code);

    // Given the fresh engine that replaces one whose request ran away.
    void SetRecovery(std::function<void(ScriptEngine &)> recovery) { recover = std::move(recovery); }

    // How long a request may run and how much the process may grow meanwhile.
    ScriptWatchdog::Limits limits;

    // Interruptions seen by this engine so far.
    int RunawayCount() const { return runaways; }

private:
    std::optional<QJSValue> Evaluate(const QString &code);
    std::optional<QJSValue> EvaluateOnce(const QString &code, bool &interrupted);
    void CreateEngine();
    bool Harden();

    std::unique_ptr<QJSEngine> js;
    std::function<void(ScriptEngine &)> recover;
    int runaways = 0;
    bool hardened = false;
};
