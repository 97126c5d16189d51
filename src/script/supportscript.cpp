#include "script/supportscript.h"

#include "script/scriptengine.h"

namespace {

// Compiled with every engine, and the engine compiles every statement up front, which costs about as much per
// word as starting the engine itself: only the three functions that must exist from the start are compiled,
// and LoadSupport wires them up from here. Each support function, our JSON writer included, is compiled from
// its own source the first time it is called, so a document that only counts compiles the counter alone.
const char *const Core = R"js(
[function (owner, name, source) { // stands in for a support function until its first call, bound to it
    (0, eval)(source);
    return owner[name].apply(owner, Array.prototype.slice.call(arguments, 3));
}, function (filter) {
    return JSON.stringify(this, filter);
}, function (filter) {
    return JSON.parse(this, filter);
}]
)js";

// The support functions proper, one source each.
const char *const Count = R"js(
get__count = function (c) {
    return Object.prototype.toString.call(c) === '[object Array]' ? c.length : 0;
};
)js";

// for-in yields integer-like names first, in ascending order, then the other names as they were written.
const char *const Names = R"js(
get__name_All = function (a) {
    if (Object.prototype.toString.call(a) !== '[object Object]')
        return '';
    var names = [];
    for (var k in a)
        if (typeof a[k] !== 'function')
            names.push(k);
    return names.join('\r\n');
};
)js";

// Arrays gain the source's elements at the end. For other targets, each name that for-in yields
// from the source overwrites a target member that is missing or holds a string, boolean or number.
// An object-valued member is merged recursively, and function-valued members are left untouched.
// Example: extending {a: 1, b: {c: 1}} with {a: 2, b: {d: 3}} gives {a: 2, b: {c: 1, d: 3}}.
const char *const Extend = R"js(
get__extend = function (target, source) {
    if (Object.prototype.toString.call(target) === '[object Array]') {
        for (var i = 0; i < source.length; i++)
            target.push(source[i]);
        return target;
    }
    for (var k in source) {
        switch (typeof target[k]) {
        case 'string':
        case 'boolean':
        case 'undefined':
        case 'number': // a number is replaced like the other plain values
            target[k] = source[k];
            break;
        case 'object':
            target[k] = get__extend(target[k], source[k]);
            break;
        }
    }
    return target;
};
)js";

// Our writer, installed in place of the engine's own: its escapes follow the program's output rules.
const char *const Writer = R"js(
(function () {
    var escapable = /[\\"\u0000-\u001f\u007f-\u009f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
    var named = { '\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r', '"': '\\"', '\\': '\\\\' };
    var gap, indent, replacer;

    function quote(s) {
        escapable.lastIndex = 0;
        if (!escapable.test(s))
            return '"' + s + '"';
        return '"' + s.replace(escapable, function (c) {
            var e = named[c];
            return typeof e === 'string' ? e : '\\u' + ('0000' + c.charCodeAt(0).toString(16)).slice(-4);
        }) + '"';
    }

    function member(k, v) {
        return quote(k) + (gap ? ': ' : ':') + v;
    }

    function wrap(parts, open, close, outer) {
        if (parts.length === 0)
            return open + close;
        if (!gap)
            return open + parts.join(',') + close;
        return open + '\n' + gap + parts.join(',\n' + gap) + '\n' + outer + close;
    }

    function str(key, holder) {
        var value = holder[key], outer = gap, parts = [], i, k, v, result;
        if (value && typeof value === 'object' && typeof value.toJSON === 'function')
            value = value.toJSON(key);
        if (typeof replacer === 'function')
            value = replacer.call(holder, key, value);
        switch (typeof value) {
        case 'string':
            return quote(value);
        case 'number':
            return isFinite(value) ? String(value) : 'null';
        case 'boolean':
            return String(value);
        case 'object':
            if (!value)
                return 'null';
            gap += indent;
            if (Object.prototype.toString.apply(value) === '[object Array]') {
                for (i = 0; i < value.length; i++)
                    parts[i] = str(i, value) || 'null';
                result = wrap(parts, '[', ']', outer);
            } else {
                if (replacer && typeof replacer === 'object') {
                    for (i = 0; i < replacer.length; i++) {
                        if (typeof replacer[i] === 'string') {
                            v = str(replacer[i], value);
                            if (v)
                                parts.push(member(replacer[i], v));
                        }
                    }
                } else {
                    // Own members in for-in order: integer-like names first, then the rest as written.
                    for (k in value) {
                        if (Object.prototype.hasOwnProperty.call(value, k)) {
                            v = str(k, value);
                            if (v)
                                parts.push(member(k, v));
                        }
                    }
                }
                result = wrap(parts, '{', '}', outer);
            }
            gap = outer;
            return result;
        }
        return undefined; // undefined, functions and symbols have no JSON form
    }

    JSON.stringify = function (value, filter, space) {
        var i;
        gap = '';
        indent = '';
        if (typeof space === 'number')
            for (i = 0; i < space; i++)
                indent += ' ';
        else if (typeof space === 'string')
            indent = space;
        replacer = filter;
        if (filter && typeof filter !== 'function' && (typeof filter !== 'object' || typeof filter.length !== 'number'))
            throw new Error('JSON.stringify');
        return str('', { '': value });
    };
})();
)js";

// A reader for engines without one: checks the text's form, then evaluates it.
const char *const Reader = R"js(
JSON.parse = function (text, reviver) {
    function walk(holder, key) {
        var value = holder[key], k, v;
        if (value && typeof value === 'object') {
            for (k in value) {
                if (Object.prototype.hasOwnProperty.call(value, k)) {
                    v = walk(value, k);
                    if (v !== undefined)
                        value[k] = v;
                    else
                        delete value[k];
                }
            }
        }
        return reviver.call(holder, key, value);
    }
    text = String(text);
    // Only brackets, separators and white space may remain once escapes and plain values are gone.
    var skeleton = text.replace(/\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})/g, '@')
        .replace(/"[^"\\\n\r]*"|true|false|null|-?\d+(?:\.\d*)?(?:[eE][+\-]?\d+)?/g, ']')
        .replace(/(?:^|:|,)(?:\s*\[)+/g, '');
    if (!/^[\],:{}\s]*$/.test(skeleton))
        throw new SyntaxError('JSON.parse');
    var result = eval('(' + text + ')');
    return typeof reviver === 'function' ? walk({ '': result }, '') : result;
};
)js";

// toJSON methods for engines without them: whole seconds in UTC for dates, the primitive value otherwise.
const char *const Dates = R"js(
(function () {
    function two(n) {
        return n < 10 ? '0' + n : String(n);
    }
    Date.prototype.toJSON = function () {
        return isFinite(this.valueOf())
            ? this.getUTCFullYear() + '-' + two(this.getUTCMonth() + 1) + '-' + two(this.getUTCDate()) + 'T' +
              two(this.getUTCHours()) + ':' + two(this.getUTCMinutes()) + ':' + two(this.getUTCSeconds()) + 'Z'
            : null;
    };
    String.prototype.toJSON = Number.prototype.toJSON = Boolean.prototype.toJSON = function () {
        return this.valueOf();
    };
})();
)js";

} // namespace

bool LoadSupport(ScriptEngine &engine, const QString &prelude)
{
    // The texts are converted once per process and reused for every engine that loads support.
    static const QString core = QString::fromUtf8(Core);
    static const QString count = QString::fromUtf8(Count), names = QString::fromUtf8(Names),
                         extend = QString::fromUtf8(Extend), writer = QString::fromUtf8(Writer),
                         reader = QString::fromUtf8(Reader), dates = QString::fromUtf8(Dates);
    // The prelude runs first. The value of the whole text is its last expression, the Core array,
    // so the prelude cannot change what comes back.
    const std::optional<QJSValue> helpers = engine.EvaluateTrusted(prelude + core);
    if (!helpers || !helpers->isArray())
        return false;
    QJSValue global = engine.GlobalObject();
    QJSValue json = global.property(QStringLiteral("JSON"));
    if (!json.isObject()) {
        json = engine.NewObject();
        global.setProperty(QStringLiteral("JSON"), json);
    }
    // Bound functions cost no compiling.
    const QJSValue lazy = helpers->property(0);
    const QJSValue bind = lazy.property(QStringLiteral("bind"));
    const auto standIn = [&lazy, &bind](QJSValue owner, const QString &name, const QString &source) {
        // Example: the first get__count([1, 2]) evaluates Count, which reassigns the global
        // get__count, then calls the new function with [1, 2] and returns 2. Later calls reach the
        // compiled function directly.
        owner.setProperty(name, bind.callWithInstance(lazy, {QJSValue(QJSValue::NullValue), owner, name, source}));
    };
    standIn(global, QStringLiteral("get__count"), count);
    standIn(global, QStringLiteral("get__name_All"), names);
    standIn(global, QStringLiteral("get__extend"), extend);
    standIn(json, QStringLiteral("stringify"), writer);
    bool loaded = true;
    // The reader is compiled at once instead of lazily, and only when no callable parse exists.
    // Combining with `&& loaded` keeps any earlier failure.
    if (!json.property(QStringLiteral("parse")).isCallable())
        loaded = engine.RunTrustedCode(reader) && loaded;
    if (!global.property(QStringLiteral("Date"))
             .property(QStringLiteral("prototype"))
             .property(QStringLiteral("toJSON"))
             .isCallable())
        loaded = engine.RunTrustedCode(dates) && loaded;
    // Enumerable, as a plain assignment in script makes them.
    QJSValue object = global.property(QStringLiteral("Object")).property(QStringLiteral("prototype"));
    // A definition that already exists, from the prelude or the engine, is kept. setProperty makes
    // the new member enumerable, so for-in lists it on every object. get__name_All skips it as a
    // function, and get__extend's switch has no case for functions.
    if (!object.property(QStringLiteral("toJSONString")).isCallable())
        object.setProperty(QStringLiteral("toJSONString"), helpers->property(1));
    if (!object.property(QStringLiteral("parseJSON")).isCallable())
        object.setProperty(QStringLiteral("parseJSON"), helpers->property(2));
    return loaded;
}
