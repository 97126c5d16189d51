/*
 * Runs JavaScript requests in one QJSEngine that starts with only the ECMAScript globals, and
 * wraps every evaluation in a ScriptWatchdog::Watch. The engine is built lazily by Start, which
 * then runs the owner's start-up callback. Before the first request that is not data-only,
 * Evaluate runs BoundsScript once. That script replaces the built-ins whose single calls the
 * watchdog cannot stop with checked versions. A failed request that the watchdog interrupted
 * causes the engine to be rebuilt, after which the start-up and recovery callbacks run again. All
 * requests share the time already spent, which caps their total.
 */
#include "script/scriptengine.h"

#include <QJSEngine>
#include <QSet>

#include <algorithm>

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
// process starts alike, so one look at the first fresh engine serves all, and no engine is made just to look.
const QStringList &HostGlobals(QJSEngine &fresh)
{
    // The static is initialised only once per process, from whichever engine first reaches here.
    // Later engines reuse the list without evaluating anything themselves.
    static const QStringList names = [&fresh] {
        QSet<QString> standard;
        for (const QString &name : QString::fromLatin1(StandardNames).split(QLatin1Char(' ')))
            standard.insert(name);
        // At global scope `this` is the global object, so this yields every own name on it,
        // non-enumerable ones included.
        const QJSValue all = fresh.evaluate(QStringLiteral("Object.getOwnPropertyNames(this)"));
        QStringList extras;
        // The result is read as an array-like: its length first, then each index converted to a
        // string.
        const int count = all.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < count; ++i) {
            const QString name = all.property(static_cast<quint32>(i)).toString();
            // Only names absent from the standard list survive; CreateEngine deletes exactly these
            // from each new engine.
            if (!standard.contains(name))
                extras.append(name);
        }
        return extras;
    }();
    return names;
}

// The engine checks for an interrupt only between script steps, and some built-ins go on after an exception in
// a callback: one call of those could run for seconds, allocate gigabytes or overflow a stack after the watchdog
// fired. They get bounds of their own, on what they are given: array and typed-array methods walk every index up
// to the length, holes included; sorting calls the comparison n log n times; the string methods, the URI coders
// and the buffer constructors build large results from small inputs; normalising reorders combining marks in
// quadratic time; copying members and spreading an array into a call put every item on the engine's value stack,
// which overflows at about half a million; compiling a text (eval, Function, a regular expression) cannot be
// interrupted at all, and deep group nesting overflows the parser; a chain of Proxies is followed by recursion.
// Signal helpers that the engine puts on every function go too.
const char *const BoundsScript = R"js(
(function () {
    var global = this, apply = Reflect.apply, construct = Reflect.construct, names = Object.getOwnPropertyNames;
    var describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty, keys = Object.keys;
    var prototypeOf = Object.getPrototypeOf, setPrototype = Object.setPrototypeOf;
    var maxChars = 0x2000000, maxElements = 0x100000, maxSorted = 0x4000, maxSpread = 0x40000, maxMembers = 0x10000;
    var maxNormalized = 0x2000, maxCode = 0x8000, maxJson = 0x80000, maxBytes = 0x100000, maxProxies = 1000;
    function count(n) { n = Number(n); return n > 0 ? n : 0; }
    function size(s) { return s == null ? 0 : String(s).length; }
    function isObject(v) { return v !== null && (typeof v === 'object' || typeof v === 'function'); }
    function bound(owner, key, tooLarge) {
        var original = owner[key], checked = function () {
            if (tooLarge(this, arguments))
                throw new RangeError('Invalid length');
            return apply(original, this, arguments);
        };
        // A plain assignment keeps the method's attributes and costs far less than defineProperty; a method
        // that is not writable is redefined instead.
        owner[key] = checked;
        if (owner[key] !== checked)
            define(owner, key, { configurable: true, writable: true, value: checked });
    }
    // Puts a checked constructor in place of the original: statics, prototype and the constructor that
    // methods use.
    function replaceConstructor(owner, key, type, tooLarge, needsNew) {
        var checked = function () {
            if (needsNew && !new.target)
                throw new TypeError(key + ' needs new');
            if (tooLarge(arguments))
                throw new RangeError('Invalid length');
            return construct(type, arguments, new.target || type);
        };
        checked.prototype = type.prototype;
        if (type !== Function)
            setPrototype(checked, type);
        define(type.prototype, 'constructor', { value: checked, writable: true, configurable: true });
        if (owner)
            owner[key] = checked;
        return checked;
    }
    function elements(limit) {
        return function (self) { return self != null && count(Object(self).length) > limit; };
    }
    function sizes(a) {
        var total = 0;
        for (var i = 0; i < a.length; i++)
            total += size(a[i]);
        return total;
    }
    function code(a) { return sizes(a) > maxCode; }
    // Members that copying a value visits: its characters, its length, or its own enumerable names.
    function members(v) {
        if (!isObject(v))
            return size(v);
        var length = count(v.length);
        return length > maxMembers ? length : keys(v).length;
    }

    var arrayIterator = Array.prototype[Symbol.iterator];
    names(Array.prototype).forEach(function (name) {
        var method = Array.prototype[name];
        if (name === 'constructor' || typeof method !== 'function')
            return;
        if (name === 'concat') {
            bound(Array.prototype, name, function (s, a) {
                var total = count(Object(s).length);
                for (var i = 0; i < a.length; i++)
                    total += isObject(a[i]) ? count(a[i].length) : 1;
                return total > maxElements;
            });
            return;
        }
        var spread = method === arrayIterator || name === 'keys' || name === 'entries';
        bound(Array.prototype, name, elements(name === 'sort' ? maxSorted : spread ? maxSpread : maxElements));
    });
    // Typed arrays are small by construction (below), so only spreading them needs a bound of its own.
    [Array.prototype, prototypeOf(Int8Array.prototype)].forEach(function (prototype) {
        bound(prototype, Symbol.iterator, elements(maxSpread));
    });
    ['values', 'keys', 'entries'].forEach(function (name) {
        bound(prototypeOf(Int8Array.prototype), name, elements(maxSpread));
    });
    [Map.prototype, Set.prototype].forEach(function (prototype) {
        ['keys', 'values', 'entries', Symbol.iterator].forEach(function (name) {
            bound(prototype, name, function (s) { return s.size > maxSpread; });
        });
    });
    function replaceTooLarge(length, replacement) {
        if (typeof replacement === 'function')
            return length > maxElements;
        var text = String(replacement), each = text.length * (text.indexOf('$') < 0 ? 1 : length + 1);
        return length + (length + 1) * each > maxChars;
    }
    function pattern(p) { return !(p instanceof RegExp) && size(p) > maxCode; }
    // Array.from builds its result in one built-in call that the watchdog cannot stop part-way.
    bound(Array, 'from', function (s, a) { return a[0] != null && count(Object(a[0]).length) > maxElements; });
    bound(String.prototype, 'repeat', function (s, a) { return size(s) * count(a[0]) > maxChars; });
    bound(String.prototype, 'padStart', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'padEnd', function (s, a) { return count(a[0]) > maxChars; });
    bound(String.prototype, 'concat', function (s, a) { return size(s) + sizes(a) > maxChars; });
    bound(String.prototype, 'normalize', function (s) { return size(s) > maxNormalized; });
    bound(String.prototype, Symbol.iterator, function (s) { return size(s) > maxSpread; });
    bound(String.prototype, 'split', function (s) { return size(s) > maxElements; });
    bound(String.prototype, 'match', function (s, a) { return size(s) > maxElements || pattern(a[0]); });
    bound(String.prototype, 'search', function (s, a) { return pattern(a[0]); });
    bound(String.prototype, 'replace', function (s, a) { return replaceTooLarge(size(s), a[1]); });
    bound(RegExp.prototype, Symbol.split, function (s, a) { return size(a[0]) > maxElements; });
    bound(RegExp.prototype, Symbol.match, function (s, a) { return size(a[0]) > maxElements; });
    bound(RegExp.prototype, Symbol.replace, function (s, a) { return replaceTooLarge(size(a[0]), a[1]); });
    if (typeof RegExp.prototype.compile === 'function')
        bound(RegExp.prototype, 'compile', function (s, a) { return pattern(a[0]); });
    replaceConstructor(global, 'RegExp', RegExp, function (a) { return pattern(a[0]); });
    ['encodeURI', 'encodeURIComponent'].forEach(function (name) {
        bound(global, name, function (s, a) { return size(a[0]) * 9 > maxChars; }); // three %XX for a character
    });
    bound(global, 'escape', function (s, a) { return size(a[0]) * 6 > maxChars; }); // %uXXXX
    ['decodeURI', 'decodeURIComponent', 'unescape'].forEach(function (name) {
        bound(global, name, function (s, a) { return size(a[0]) > maxChars; });
    });
    bound(JSON, 'parse', function (s, a) { return size(a[0]) > maxJson; });
    bound(Object, 'assign', function (s, a) {
        var total = 0;
        for (var i = 1; i < a.length && total <= maxMembers; i++)
            total += members(a[i]);
        return total > maxMembers;
    });
    bound(Object, 'defineProperties', function (s, a) { return members(a[1]) > maxMembers; });
    bound(Object, 'create', function (s, a) { return members(a[1]) > maxMembers; });
    ['keys', 'values', 'entries', 'getOwnPropertyNames', 'getOwnPropertyDescriptors'].forEach(function (name) {
        bound(Object, name, function (s, a) { return isObject(a[0]) && count(a[0].length) > maxSpread; });
    });
    bound(Reflect, 'ownKeys', function (s, a) { return isObject(a[0]) && count(a[0].length) > maxSpread; });

    // Compiling is one step that nothing interrupts; eval stays callable as eval, now always global.
    var nativeEval = global.eval;
    global.eval = function eval(text) {
        if (typeof text === 'string' && text.length > maxCode)
            throw new RangeError('Invalid length');
        return nativeEval(text);
    };
    replaceConstructor(global, 'Function', Function, code);
    replaceConstructor(null, '', prototypeOf(function* () {}).constructor, code);

    // Every Proxy knows how many stand behind it, along targets, handlers and prototype chains; a prototype
    // with a Proxy in its chain cannot be set afterwards, which would lengthen chains already counted.
    var depths = new WeakMap(), NativeProxy = Proxy;
    function depth(v) {
        for (var steps = 0; isObject(v) && steps < maxProxies; steps++) {
            var known = depths.get(v);
            if (known !== undefined)
                return known;
            v = prototypeOf(v);
        }
        return 0;
    }
    function proxyDepth(target, handler) {
        var d = Math.max(depth(target), depth(handler)) + 1;
        if (d > maxProxies)
            throw new RangeError('Proxy chain too deep');
        return d;
    }
    var checkedProxy = function Proxy(target, handler) {
        if (!new.target)
            throw new TypeError('Proxy needs new');
        var d = proxyDepth(target, handler), made = new NativeProxy(target, handler);
        depths.set(made, d);
        return made;
    };
    checkedProxy.revocable = function revocable(target, handler) {
        var d = proxyDepth(target, handler), made = NativeProxy.revocable(target, handler);
        depths.set(made.proxy, d);
        return made;
    };
    global.Proxy = checkedProxy;
    function settable(s, a) { return depth(a[1]) > 0; }
    bound(Object, 'setPrototypeOf', settable);
    bound(Reflect, 'setPrototypeOf', settable);
    var protoSetter = describe(Object.prototype, '__proto__');
    if (protoSetter && protoSetter.set) {
        var setProto = protoSetter.set;
        protoSetter.set = function (p) {
            if (depth(p) > 0)
                throw new RangeError('Proxy chain too deep');
            return apply(setProto, this, [p]);
        };
        define(Object.prototype, '__proto__', protoSetter);
    }

    ['ArrayBuffer', 'SharedArrayBuffer', 'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array',
     'Int32Array', 'Uint32Array', 'Float32Array', 'Float64Array'].forEach(function (name) {
        var type = global[name], unit = type.BYTES_PER_ELEMENT || 1;
        replaceConstructor(global, name, type, function (a) {
            var first = a[0], length = isObject(first) ? Math.max(count(first.length), count(first.size)) : first;
            return count(length) * unit > maxBytes;
        }, true);
    });
    delete Function.prototype.connect;
    delete Function.prototype.disconnect;
}).call(this);
)js";

} // namespace

ScriptEngine::ScriptEngine() = default;

// Returns whether a usable engine exists. After a failed Harden has dropped the engine, this stays
// false, because `started` is never cleared.
bool ScriptEngine::Start()
{
    if (!started) {
        // A Start reached from inside the start-up callback (through GlobalObject, RunTrustedCode
        // and similar) sees `started` already set. It returns at once instead of building a second
        // engine.
        started = true; // first, so that the start-up code's own requests find the engine started
        CreateEngine();
        if (startup)
            startup(*this);
    }
    // The engine is null only after Evaluate has reset it because hardening failed.
    return js != nullptr;
}

ScriptEngine::~ScriptEngine() = default;

// Used both for the first engine and for each rebuild after a runaway. The old engine, along with
// everything scripts left in it, is destroyed when the unique_ptr is reassigned.
void ScriptEngine::CreateEngine()
{
    // A bare engine: installExtensions() is never called, so there is no console, print or gc.
    js = std::make_unique<QJSEngine>();
    QJSValue global = js->globalObject();
    for (const QString &name : HostGlobals(*js))
        global.deleteProperty(name);
    // The new engine has none of the bounds, so the next Evaluate must run BoundsScript again.
    hardened = false;
    // The cached converter belongs to the destroyed engine and must be compiled afresh in this
    // one.
    textConverter = QJSValue();
}

bool ScriptEngine::Harden()
{
    // Runs as our own code, with the per-request deadline only. Any error or throw in the bounds
    // script leaves the engine unhardened.
    hardened = EvaluateOwnCode(QString::fromUtf8(BoundsScript)).has_value();
    return hardened;
}

std::optional<QJSValue> ScriptEngine::EvaluateOnce(const QString &code, Clock::time_point deadline, bool asText,
                                                   bool &interrupted)
{
    // Fails without an engine: either none was built, or it was dropped after hardening failed.
    if (!Start())
        return std::nullopt;
    QStringList trace;
    QJSValue value;
    bool failed = false;
    {
        // The watch covers both the evaluation and the text conversion, and it ends with this
        // block, before the result is returned.
        ScriptWatchdog::Watch watch(*js, deadline, limits.growthBytes);
        value = js->evaluate(code, QString(), 1, &trace);
        // A thrown value that is not an Error object shows only in the trace.
        failed = value.isError() || !trace.isEmpty();
        // An object's text comes from its own code (toString, getters, a Proxy's traps), which may never return.
        if (!failed && asText && value.isObject()) {
            // Compiled on first use and cached per engine. The template literal converts through
            // the object's own toPrimitive or toString, and any throw there becomes null.
            if (textConverter.isUndefined())
                textConverter = js->evaluate(QStringLiteral("(function (v) { try { return `${v}`; } catch (e) { "
                                                            "return null; } })"));
            // Runs under the same watch, so a toString or Proxy trap that never returns is
            // interrupted like the request itself.
            value = textConverter.call({value});
            // A null from the catch, or anything else that is not a string, counts as a failed
            // request.
            failed = !value.isString();
        }
        // Finish clears the engine's interrupt flag under the watchdog's lock and reports whether
        // the watchdog set it. The flag is read here because the rebuild decision in Evaluate
        // depends on it.
        interrupted = watch.Finish();
    }
    if (failed)
        return std::nullopt;
    return value;
}

// Our own code gets only the per-request deadline. It is charged nothing against `spent`, ignores
// limits.deadline, and never triggers a rebuild, because the interrupted flag is dropped.
std::optional<QJSValue> ScriptEngine::EvaluateOwnCode(const QString &code)
{
    bool interrupted = false;
    return EvaluateOnce(code, Clock::now() + std::chrono::milliseconds(limits.milliseconds), false, interrupted);
}

// Hardening happens here, lazily, so start-up code that ran through EvaluateOwnCode never paid for
// it. If it fails, the engine is dropped and this and every later request fails.
std::optional<QJSValue> ScriptEngine::Evaluate(const QString &code, bool asText)
{
    // Our own start-up code runs before this; nothing else but plain data reaches an engine that is not hardened.
    if (Start() && !hardened && !dataOnly && !Harden())
        js.reset();
    const Clock::time_point now = Clock::now();
    // The earliest of three bounds applies. Example: with 1000 ms per request, a 1500 ms total and
    // 1200 ms already spent, the deadline is now + 300 ms, unless the caller's limits.deadline
    // comes first.
    const Clock::time_point deadline =
        std::min({now + std::chrono::milliseconds(limits.milliseconds),
                  now + std::chrono::milliseconds(limits.totalMilliseconds) - spent, limits.deadline});
    // `spent` returns to zero only at a rebuild. So once the total is used up, or the caller's
    // deadline has passed, every later request fails here without running.
    if (deadline <= now)
        return std::nullopt;
    bool interrupted = false;
    std::optional<QJSValue> value = EvaluateOnce(code, deadline, asText, interrupted);
    // Wall time is charged whether the request succeeded or not, including any text conversion.
    spent += Clock::now() - now;
    // A plain script error leaves the engine as it is. Only a failed request that the watchdog
    // actually interrupted leads to a rebuild.
    if (!value && interrupted) {
        ++runaways;
        // Nothing that ran in the old engine is left in the new one, so it starts with the whole total again.
        spent = {};
        // The start-up code runs before the recovery code, as SetRecovery promises. The rebuilt
        // engine is hardened again only at the next Evaluate.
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

// Example: code "(function (a, b) { ... })" with two arguments is first evaluated to a function,
// then called with the two strings as JavaScript strings.
bool ScriptEngine::RunTrustedCode(const QString &code, const QStringList &arguments)
{
    const std::optional<QJSValue> value = EvaluateOwnCode(code); // starts the engine
    // Without arguments, success is just whether the evaluation succeeded. A failed evaluation
    // also ends here.
    if (!value || arguments.isEmpty())
        return value.has_value();
    QJSValueList values;
    for (const QString &argument : arguments)
        values.append(QJSValue(argument));
    // The engine is non-null here, because a value from EvaluateOwnCode means Start succeeded. The
    // call gets a watch of its own, since the one in EvaluateOnce has already finished.
    ScriptWatchdog::Watch watch(*js, Clock::now() + std::chrono::milliseconds(limits.milliseconds), limits.growthBytes);
    const QJSValue result = value->call(values);
    // The interrupt flag is cleared but the result is not needed: an interrupted call surfaces as
    // the engine error checked next.
    watch.Finish();
    // An exception thrown by the call stays pending on the engine. catchError takes it, so it is
    // not reported against a later evaluation.
    if (js->hasError()) {
        js->catchError();
        return false;
    }
    // A function that returns an Error object, rather than throwing it, also counts as failure.
    return !result.isError();
}

std::optional<QJSValue> ScriptEngine::EvaluateTrusted(const QString &code)
{
    return EvaluateOwnCode(code);
}

QJSValue ScriptEngine::GlobalObject()
{
    // If no engine could be started, this returns an undefined value, on which property writes
    // have no effect.
    return Start() ? js->globalObject() : QJSValue();
}

QJSValue ScriptEngine::NewObject()
{
    return Start() ? js->newObject() : QJSValue();
}

bool ScriptEngine::EvalTruth(const QString &code)
{
    const std::optional<QJSValue> value = Evaluate(code);
    // toBool on an object is always true and runs no script code, so truth needs no conversion
    // under a watch.
    return value && value->toBool();
}

QString ScriptEngine::EvalText(const QString &code)
{
    // asText makes objects arrive already converted to a string under the watch. Every other value
    // reaching toString below is a primitive.
    const std::optional<QJSValue> value = Evaluate(code, true);
    // Undefined and null give an empty string rather than the words "undefined" or "null".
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
    // Only primitives are converted, so no script code runs outside the watch.
    if (value->isString()) {
        bool ok = false;
        // Surrounding white space is ignored, so " 42 " gives 42. Text that QString cannot read as
        // a number, such as "" or "abc", gives 0.
        const double number = value->toString().trimmed().toDouble(&ok);
        return ok ? number : 0;
    }
    return 0; // undefined, null, objects: nothing to convert
}
