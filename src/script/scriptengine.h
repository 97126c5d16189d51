#pragma once

#include "script/scriptwatchdog.h"

#include <QJSValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QJSEngine;

// One JavaScript engine with the ECMAScript built-ins only: no console, no Qt or host objects, no module
// loading. Every request runs under the watchdog; a request that runs away fails, and the engine is then
// rebuilt and given its recovery code, so whatever the script piled up is gone.
class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // False when the sandbox could not be set up; every request then fails.
    bool IsReady() const { return js != nullptr; }

    // The four requests. Any failure (a script error, an exception, an interruption) gives false, the empty
    // string or 0.
    bool RunCode(const QString &code);
    bool EvalTruth(const QString &code);
    QString EvalText(const QString &code);
    double EvalNumber(const QString &code);

    // Run, in order, on the fresh engine that replaces one whose request ran away.
    void SetRecoveryCode(const QStringList &code) { recoveryCode = code; }

    // How long a request may run and how much the process may grow meanwhile.
    ScriptWatchdog::Limits limits;

    // Interruptions seen by this engine so far.
    int RunawayCount() const { return runaways; }

private:
    std::optional<QJSValue> Evaluate(const QString &code);
    std::optional<QJSValue> EvaluateOnce(const QString &code, bool &interrupted);
    void CreateEngine();

    std::unique_ptr<QJSEngine> js;
    QStringList recoveryCode;
    int runaways = 0;
};
