// Asio's TLS code on OpenSSL, compiled once; only programs that open TLS streams pull this object in.
#include <boost/asio/ssl/impl/src.hpp>
