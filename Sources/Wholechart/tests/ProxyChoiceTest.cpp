#include "web/ProxyChoice.h"

#include <gtest/gtest.h>

using web::ProxyChoice;

namespace {

TEST(ProxyChoice, ReadsTheEnvironmentValue)
{
    const auto proxy = ProxyChoice::FromEnvironmentValue("http://user%40corp:p%3Ass@proxy.corp:3128/");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy->hostName(), "proxy.corp");
    EXPECT_EQ(proxy->port(), 3128);
    EXPECT_EQ(proxy->user(), "user@corp");
    EXPECT_EQ(proxy->password(), "p:ss");

    const auto bare = ProxyChoice::FromEnvironmentValue("proxy.corp:8080");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->hostName(), "proxy.corp");
    EXPECT_EQ(bare->port(), 8080);

    const auto noPort = ProxyChoice::FromEnvironmentValue("http://proxy.corp");
    ASSERT_TRUE(noPort);
    EXPECT_EQ(noPort->port(), ProxyChoice::kDefaultPort);

    EXPECT_FALSE(ProxyChoice::FromEnvironmentValue(""));
    EXPECT_FALSE(ProxyChoice::FromEnvironmentValue("   "));
    EXPECT_FALSE(ProxyChoice::FromEnvironmentValue("http://"));
}

TEST(ProxyChoice, NoProxyExemptsHostsAndDomains)
{
    EXPECT_TRUE(ProxyChoice::IsExempt("localhost,127.0.0.1", "127.0.0.1"));
    EXPECT_TRUE(ProxyChoice::IsExempt(" .corp.example ", "maps.corp.example"));
    EXPECT_TRUE(ProxyChoice::IsExempt("corp.example", "maps.corp.example"));
    EXPECT_TRUE(ProxyChoice::IsExempt("*", "anything"));
    EXPECT_TRUE(ProxyChoice::IsExempt("MAPS.example", "maps.example"));
    EXPECT_FALSE(ProxyChoice::IsExempt("corp.example", "notcorp.example"));
    EXPECT_FALSE(ProxyChoice::IsExempt("", "maps.example"));
}

TEST(ProxyChoice, EnvironmentComesFirstUnlessTheHostIsExempt)
{
    const QByteArray oldProxy = qgetenv("https_proxy");
    const QByteArray oldNoProxy = qgetenv("no_proxy");
    qputenv("https_proxy", "http://proxy.corp:3128");
    qunsetenv("no_proxy");
    const auto chosen = ProxyChoice::For(QUrl("https://maps.example/x"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->hostName(), "proxy.corp");
    qputenv("no_proxy", "maps.example");
    const auto exempt = ProxyChoice::For(QUrl("https://maps.example/x"));
    EXPECT_TRUE(!exempt || exempt->hostName() != "proxy.corp");
    if (oldProxy.isNull())
        qunsetenv("https_proxy");
    else
        qputenv("https_proxy", oldProxy);
    if (oldNoProxy.isNull())
        qunsetenv("no_proxy");
    else
        qputenv("no_proxy", oldNoProxy);
}

} // namespace
