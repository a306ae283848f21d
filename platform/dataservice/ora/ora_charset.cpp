// The server's character set for the client's code page.
#include "platform/dataservice/ora/ora_charset.h"

#include <iterator>

namespace ora_charset {

namespace {

struct pair {
  long code_page;
  const char* charset;
};

// US-ASCII (the C locale) keeps every byte as it is, as Latin-1 does.
constexpr pair kCharsets[] = {
    {kUtf8CodePage, "utf8mb4"}, {1252, "latin1"},  {28591, "latin1"},   {20127, "latin1"},  {1250, "cp1250"},
    {1251, "cp1251"},           {1256, "cp1256"},  {1257, "cp1257"},    {28592, "latin2"},  {28597, "greek"},
    {28598, "hebrew"},          {28599, "latin5"}, {874, "tis620"},     {20866, "koi8r"},   {866, "cp866"},
    {850, "cp850"},             {852, "cp852"},    {932, "cp932"},      {20932, "ujis"},    {51932, "ujis"},
    {51949, "euckr"},           {949, "euckr"},    {51936, "gb2312"},   {936, "gbk"},       {950, "big5"},
};

}  // namespace

const char* for_code_page(long code_page) {
  for (const pair& p : kCharsets)
    if (p.code_page == code_page) return p.charset;
  return nullptr;
}

}  // namespace ora_charset
