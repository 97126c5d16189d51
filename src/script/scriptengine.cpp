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

// The engine checks for an interrupt only between script steps, and some built-ins go on after an exception in
// a callback: one call of those could run for seconds or allocate gigabytes after the watchdog fired. They
// get bounds of their own: array and typed-array methods walk every index up to the length, holes included;
// sorting calls the comparison n log n times; the string methods and the buffer constructors build large
// results from small inputs. Signal
// helpers that the engine puts on every function go too.
const char *const BoundsScript = R"js(
(function () {
    var apply = Reflect.apply, names = Object.getOwnPropertyNames, describe = Object.getOwnPropertyDescriptor;
    var maxChars = 0x2000000, maxElements = 0x400000, maxSorted = 0x4000;
    function count(n) { n = Number(n); return n > 0 ? n : 0; }
    function size(s) { return s == null ? 0 : String(s).length; }
    function bound(prototype, key, tooLarge) {
        var original = prototype[key], checked = function () {
            if (tooLarge(this, arguments))
                throw new RangeError('Invalid length');
            return apply(original, this, arguments);
        };
        // A plain assignment keeps the method's attributes and costs far less than defineProperty; a method
        // that is not writable is redefined instead.
        prototype[key] = checked;
        if (prototype[key] !== checked)
            Object.defineProperty(prototype, key, { configurable: true, writable: true, value: checked });
    }
    function elements(limit) {
        return function (self) { return self != null && count(Object(self).length) > limit; };
    }
    [Array.prototype, Object.getPrototypeOf(Int8Array.prototype)].forEach(function (prototype) {
        names(prototype).forEach(function (name) {
            if (name !== 'constructor' && typeof describe(prototype, name).value === 'function')
                bound(prototype, name, elements(name === 'sort' ? maxSorted : maxElements));
        });
    });
    function replaceTooLarge(length, replacement) {
        if (typeof replacement === 'function')
            return length > maxElements;
        var text = String(replacement), each = text.length * (text.indexOf('$') < 0 ? 1 : length + 1);
        return length + (length + 1) * each > maxChars;
    }
    // Array.from builds its result in one built-in call that the watchdog cannot stop part-way.
    bound(Array, 'from', function (s, a) { return a[0] != null && count(Object(a[0]).length) > maxElements; });
    bound(String.prototype, 'repeat', function (s, a) { return size(s) * count(a[0]) > maxChars; });
    bound(String.prototype, 'padStart', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'padEnd', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'concat', function (s, a) {
        var total = size(s);
        for (var i = 0; i < a.length; i++)
            total += size(a[i]);
        return total > maxChars;
    });
    bound(String.prototype, 'split', function (s) { return size(s) > maxElements; });
    bound(String.prototype, 'match', function (s) { return size(s) > maxElements; });
    bound(String.prototype, 'replace', function (s, a) { return replaceTooLarge(size(s), a[1]); });
    bound(RegExp.prototype, Symbol.split, function (s, a) { return size(a[0]) > maxElements; });
    bound(RegExp.prototype, Symbol.match, function (s, a) { return size(a[0]) > maxElements; });
    bound(RegExp.prototype, Symbol.replace, function (s, a) { return replaceTooLarge(size(a[0]), a[1]); });
    var global = this, maxBytes = 0x4000000;
    ['ArrayBuffer', 'SharedArrayBuffer', 'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array',
     'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array'].forEach(function (name) {
        var type = global[name], unit = type.BYTES_PER_ELEMENT || 1;
        var checked = function () {
            if (!new.target)
                throw new TypeError(name + ' needs new');
            var first = arguments[0], length = typeof first === 'object' && first !== null ? first.length : first;
            if (count(length) * unit > maxBytes)
                throw new RangeError('Invalid length');
            return Reflect.construct(type, arguments, new.target);
        };
        // Stands in everywhere the original did: prototype, statics, and the constructor that methods use.
        checked.prototype = type.prototype;
        Object.setPrototypeOf(checked, type);
        Object.defineProperty(type.prototype, 'constructor', { value: checked, writable: true, configurable: true });
        global[name] = checked;
    });
    delete Function.prototype.connect;
    delete Function.prototype.disconnect;
}).call(this);
)js";

} // namespace

ScriptEngine::ScriptEngine() = default;

bool ScriptEngine::Start()
{
    if (!started) {
        started = true; // first, so that the start-up code's own requests find the engine started
        CreateEngine();
        if (startup)
            startup(*this);
    }
    return js != nullptr;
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
    if (!Start())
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
    if (Start() && !hardened && !Harden())
        js.reset();
    bool interrupted = false;
    std::optional<QJSValue> value = EvaluateOnce(code, interrupted);
    if (!value && interrupted) {
        ++runaways;
        CreateEngine();
        if (startup)
            startup(*this);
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
    bool interrupted = false; // EvaluateOnce starts the engine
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

std::optional<QJSValue> ScriptEngine::EvaluateTrusted(const QString &code)
{
    bool interrupted = false;
    return EvaluateOnce(code, interrupted);
}

QJSValue ScriptEngine::GlobalObject()
{
    return Start() ? js->globalObject() : QJSValue();
}

QJSValue ScriptEngine::NewObject()
{
    return Start() ? js->newObject() : QJSValue();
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
