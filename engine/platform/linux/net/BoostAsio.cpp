// Asio's own code, compiled once here instead of in every file that uses it (the library is built with
// BOOST_ASIO_SEPARATE_COMPILATION, which each user sees through vendrel_platform_boost_net).
#include <boost/asio/impl/src.hpp>
