// The server's character set for the client's code page: the connection
// speaks the client's code page and the server converts to and from each
// column's character set.
#pragma once

namespace ora_charset {

constexpr long kUtf8CodePage = 65001;

// The MariaDB character set that holds the Windows code page's characters
// byte for byte; null when the server has none.
const char* for_code_page(long code_page);

}  // namespace ora_charset
