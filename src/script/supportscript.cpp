#include "script/supportscript.h"

namespace {

// Compiled with every engine. The engine compiles every statement up front, which costs more than starting
// the engine itself, while many documents call one support function or none: each function, our JSON writer
// included, is therefore compiled from its own source (an argument) the first time it is called, so a document
// that only counts compiles the counter alone.
const char *const Core = R"js(
(function (count, names, extend, writer, reader, dates) {
var global = this; // called without an object: the global object
if (typeof JSON !== 'object')
    global.JSON = {};

// A bound function stands in for each until its first call (bound functions cost no compiling).
function lazy(owner, name, source) {
    (0, eval)(source);
    return owner[name].apply(owner, Array.prototype.slice.call(arguments, 3));
}
global.get__count = lazy.bind(null, global, 'get__count', count);
global.get__name_All = lazy.bind(null, global, 'get__name_All', names);
global.get__extend = lazy.bind(null, global, 'get__extend', extend);
JSON.stringify = lazy.bind(null, JSON, 'stringify', writer);

if (typeof JSON.parse !== 'function')
    (0, eval)(reader);
if (typeof Date.prototype.toJSON !== 'function')
    (0, eval)(dates);
if (typeof Object.prototype.toJSONString !== 'function') {
    Object.prototype.toJSONString = function (filter) {
        return JSON.stringify(this, filter);
    };
}
if (typeof Object.prototype.parseJSON !== 'function') {
    Object.prototype.parseJSON = function (filter) {
        return JSON.parse(this, filter);
    };
}
})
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

const QString &SupportScript()
{
    static const QString script = QString::fromUtf8(Core);
    return script;
}

const QStringList &SupportScriptArguments()
{
    static const QStringList arguments{QString::fromUtf8(Count),  QString::fromUtf8(Names),  QString::fromUtf8(Extend),
                                       QString::fromUtf8(Writer), QString::fromUtf8(Reader), QString::fromUtf8(Dates)};
    return arguments;
}
