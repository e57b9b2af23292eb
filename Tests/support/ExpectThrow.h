#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace TestSupport {

// A type's name as it is written in the code.
inline std::string typeName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type.name();
}

// Expects the call to throw an E and hands the exception to the check, for its text or the values
// it carries. When the call throws nothing or something else, a failure naming both is added at
// the caller's line and the test goes on.
//   expectThrow<Exception::UpdateNotFoundError>([&] { client.installUpdate(product, 3); },
//                                               [](const auto& error) { EXPECT_EQ(error.getToVersion(), 3);
//                                               });
template <typename E, typename Call, typename Check,
          typename = std::enable_if_t<std::is_invocable_v<Check&, const E&>>>
void expectThrow(Call&& call, Check&& check, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    try {
        call();
    } catch (const E& error) {
        check(error);
        return;
    } catch (const std::exception& other) {
        ADD_FAILURE_AT(file, line) << "expected " << typeName(typeid(E)) << ", caught "
                                   << typeName(typeid(other)) << ": " << other.what();
        return;
    }
    ADD_FAILURE_AT(file, line) << "expected " << typeName(typeid(E)) << ", nothing was thrown";
}

// The same, for an exception whose whole text is known.
template <typename E, typename Call>
void expectThrow(Call&& call, const std::string& text, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE())
{
    expectThrow<E>(
        std::forward<Call>(call),
        [&](const E& error) { EXPECT_EQ(error.what(), text) << "at " << file << ":" << line; }, file, line);
}

} // namespace TestSupport
