#include "suggest/suggestionrecord.h"

Text SuggestionRecord(const SuggestionFields &fields, const Text &floorNumber, const Text &tail)
{
    Text record;
    record += Ansi("\r\n第");
    record += floorNumber;
    record += Ansi("楼") + Text(70, '-') + Ansi("\r\n留言标题：");
    record += fields.title;
    record += Ansi("\r\n您的名字：");
    record += fields.name;
    record += Ansi("\r\n电子邮件：");
    record += fields.email;
    // The form's caption reads 电话号码 but the guest book has always called this field QQ号码.
    record += Ansi("\r\nQQ号码：");
    record += fields.phone;
    record += Ansi("\r\n主页地址：");
    record += fields.homepage;
    record += Ansi("\r\n留言内容：");
    record += fields.content;
    record += "\r\n" + Text(74, '-');
    record += tail;
    record += "\r\n";
    return record;
}
