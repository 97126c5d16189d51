#include "script/scriptengine.h"

#include <QJSEngine>

namespace {

// Strips what the engine adds beyond ECMAScript (WHATWG URL classes, signal helpers on functions) and puts
// bounds on the built-ins that build a large result in one call: the engine checks for an interrupt only
// between script steps, so such a call would run on and allocate gigabytes after the watchdog fired.
const char *const SandboxScript = R"js(
(function (global) {
    var standard = ['Object', 'Function', 'Array', 'Number', 'Boolean', 'String', 'Symbol', 'Date', 'Promise',
        'RegExp', 'Error', 'EvalError', 'RangeError', 'ReferenceError', 'SyntaxError', 'TypeError', 'URIError',
        'AggregateError', 'JSON', 'Math', 'Reflect', 'Proxy', 'Atomics', 'ArrayBuffer', 'SharedArrayBuffer',
        'DataView', 'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
        'Uint32Array', 'Float32Array', 'Float64Array', 'BigInt', 'BigInt64Array', 'BigUint64Array', 'Map', 'Set',
        'WeakMap', 'WeakSet', 'WeakRef', 'FinalizationRegistry', 'globalThis', 'undefined', 'NaN', 'Infinity',
        'eval', 'parseInt', 'parseFloat', 'isNaN', 'isFinite', 'decodeURI', 'decodeURIComponent', 'encodeURI',
        'encodeURIComponent', 'escape', 'unescape'];
    Object.getOwnPropertyNames(global).forEach(function (name) {
        if (standard.indexOf(name) < 0)
            delete global[name];
    });
    delete Function.prototype.connect;
    delete Function.prototype.disconnect;

    var apply = Reflect.apply, define = Object.defineProperty, maxChars = 0x1000000, maxElements = 0x400000;
    function bound(prototype, name, tooLarge) {
        var original = prototype[name];
        define(prototype, name, { configurable: true, writable: true, enumerable: false, value: function () {
            if (tooLarge(this, arguments))
                throw new RangeError('Invalid length');
            return apply(original, this, arguments);
        } });
    }
    function count(n) { n = Number(n); return n > 0 ? n : 0; }
    bound(String.prototype, 'repeat', function (self, a) { return String(self).length * count(a[0]) > maxChars; });
    bound(String.prototype, 'padStart', function (self, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'padEnd', function (self, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'concat', function (self, a) {
        var total = String(self).length;
        for (var i = 0; i < a.length; i++)
            total += String(a[i]).length;
        return total > maxChars;
    });
    bound(Array.prototype, 'fill', function (self) { return count(Object(self).length) > maxElements; });
})(this);
)js";

} // namespace

ScriptEngine::ScriptEngine() { CreateEngine(); }

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::CreateEngine()
{
    // A bare engine: installExtensions() is never called, so there is no console, print or gc.
    js = std::make_unique<QJSEngine>();
    bool interrupted = false;
    if (!EvaluateOnce(QString::fromUtf8(SandboxScript), interrupted))
        js.reset();
}

std::optional<QJSValue> ScriptEngine::EvaluateOnce(const QString &code, bool &interrupted)
{
    if (js == nullptr)
        return std::nullopt;
    QStringList trace;
    QJSValue value;
    {
        ScriptWatchdog::Watch watch(*js, limits);
        value = js->evaluate(code, QString(), 1, &trace);
        interrupted = watch.Finish();
    }
    // A thrown value that is not an Error object shows only in the trace.
    if (!value.isError() && trace.isEmpty())
        return value;
    return std::nullopt;
}

std::optional<QJSValue> ScriptEngine::Evaluate(const QString &code)
{
    bool interrupted = false;
    std::optional<QJSValue> value = EvaluateOnce(code, interrupted);
    if (!value && interrupted) {
        ++runaways;
        CreateEngine();
        for (const QString &recovery : std::as_const(recoveryCode))
            EvaluateOnce(recovery, interrupted);
    }
    return value;
}

bool ScriptEngine::RunCode(const QString &code) { return Evaluate(code).has_value(); }

bool ScriptEngine::EvalTruth(const QString &code)
{
    const std::optional<QJSValue> value = Evaluate(code);
    return value && value->toBool();
}

QString ScriptEngine::EvalText(const QString &code)
{
    const std::optional<QJSValue> value = Evaluate(code);
    if (!value || value->isUndefined() || value->isNull())
        return {};
    return value->toString();
}

double ScriptEngine::EvalNumber(const QString &code)
{
    const std::optional<QJSValue> value = Evaluate(code);
    if (!value)
        return 0;
    if (value->isNumber())
        return value->toNumber();
    if (value->isBool())
        return value->toBool() ? 1 : 0;
    if (value->isString()) {
        bool ok = false;
        const double number = value->toString().trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    return 0; // undefined, null, objects: nothing to convert
}
