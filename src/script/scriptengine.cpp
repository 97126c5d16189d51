#include "script/scriptengine.h"

#include <QJSEngine>
#include <QSet>

namespace {

// What ECMAScript puts on the global object.
const char *const StandardNames =
    "Object Function Array Number Boolean String Symbol Date Promise RegExp Error EvalError RangeError "
    "ReferenceError SyntaxError TypeError URIError AggregateError JSON Math Reflect Proxy Atomics "
    "ArrayBuffer SharedArrayBuffer DataView Int8Array Uint8Array Uint8ClampedArray Int16Array "
    "Uint16Array Int32Array Uint32Array Float32Array Float64Array BigInt BigInt64Array BigUint64Array "
    "Map Set WeakMap WeakSet WeakRef FinalizationRegistry globalThis undefined NaN Infinity eval "
    "parseInt parseFloat isNaN isFinite decodeURI decodeURIComponent encodeURI encodeURIComponent escape "
    "unescape";

// What the engine puts on the global object beyond ECMAScript (the WHATWG URL classes): every engine of the
// process starts alike, so one look at a bare engine serves all.
const QStringList &HostGlobals()
{
    static const QStringList names = [] {
        QSet<QString> standard;
        for (const QString &name : QString::fromLatin1(StandardNames).split(QLatin1Char(' ')))
            standard.insert(name);
        QJSEngine bare;
        const QJSValue all = bare.evaluate(QStringLiteral("Object.getOwnPropertyNames(this)"));
        QStringList extras;
        const int count = all.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < count; ++i) {
            const QString name = all.property(static_cast<quint32>(i)).toString();
            if (!standard.contains(name))
                extras.append(name);
        }
        return extras;
    }();
    return names;
}

// The engine checks for an interrupt only between script steps, so a built-in that builds a large result in
// one call would run on, allocating gigabytes, after the watchdog fired: these get bounds of their own.
// Signal helpers that the engine puts on every function go too.
const char *const BoundsScript = R"js(
(function () {
    var apply = Reflect.apply, maxChars = 0x1000000, maxElements = 0x400000;
    function count(n) { n = Number(n); return n > 0 ? n : 0; }
    function bound(prototype, name, tooLarge) {
        var original = prototype[name];
        Object.defineProperty(prototype, name, { configurable: true, writable: true, value: function () {
            if (tooLarge(this, arguments))
                throw new RangeError('Invalid length');
            return apply(original, this, arguments);
        } });
    }
    bound(String.prototype, 'repeat', function (s, a) { return String(s).length * count(a[0]) > maxChars; });
    bound(String.prototype, 'padStart', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'padEnd', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'concat', function (s, a) {
        var total = String(s).length;
        for (var i = 0; i < a.length; i++)
            total += String(a[i]).length;
        return total > maxChars;
    });
    bound(Array.prototype, 'fill', function (s) { return count(Object(s).length) > maxElements; });
    delete Function.prototype.connect;
    delete Function.prototype.disconnect;
})();
)js";

} // namespace

ScriptEngine::ScriptEngine()
{
    CreateEngine();
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::CreateEngine()
{
    // A bare engine: installExtensions() is never called, so there is no console, print or gc.
    js = std::make_unique<QJSEngine>();
    QJSValue global = js->globalObject();
    for (const QString &name : HostGlobals())
        global.deleteProperty(name);
    hardened = false;
}

bool ScriptEngine::Harden()
{
    bool interrupted = false;
    hardened = EvaluateOnce(QString::fromUtf8(BoundsScript), interrupted).has_value();
    return hardened;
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
    // Our own start-up code runs before this; nothing else reaches an engine that is not hardened yet.
    if (js != nullptr && !hardened && !Harden())
        js.reset();
    bool interrupted = false;
    std::optional<QJSValue> value = EvaluateOnce(code, interrupted);
    if (!value && interrupted) {
        ++runaways;
        CreateEngine();
        if (recover)
            recover(*this);
    }
    return value;
}

bool ScriptEngine::RunCode(const QString &code)
{
    return Evaluate(code).has_value();
}

bool ScriptEngine::RunTrustedCode(const QString &code, const QStringList &arguments)
{
    bool interrupted = false;
    const std::optional<QJSValue> value = EvaluateOnce(code, interrupted);
    if (!value || arguments.isEmpty())
        return value.has_value();
    QJSValueList values;
    for (const QString &argument : arguments)
        values.append(QJSValue(argument));
    ScriptWatchdog::Watch watch(*js, limits);
    const QJSValue result = value->call(values);
    watch.Finish();
    if (js->hasError()) {
        js->catchError();
        return false;
    }
    return !result.isError();
}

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
