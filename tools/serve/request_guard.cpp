/*
 * Decides from a request's Host and Origin headers whether it is answered. The constructor builds
 * the accepted host:port texts once, and AllowedHost looks a header up among them. Refusal tests
 * the Host first, then puts the Origin, without its scheme, through the same test. Both sides of a
 * comparison are in lower case.
 */
#include "request_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The host:port text of an address as a Host header writes it ([::1]:8642 for IPv6; without the
// port for port 80, as browsers leave it out).
std::string HostPort(const std::string& host, int port) {
  // A colon marks an IPv6 address, which needs brackets to keep its own colons apart from the
  // port's; one given in brackets is not wrapped again.
  const bool v6 = host.find(':') != std::string::npos && host.front() != '[';
  std::string text = v6 ? "[" + host + "]" : host;
  if (port != 80) text.append(1, ':').append(std::to_string(port));
  return Lower(text);
}

// Whether text (without the port) is a numeric IPv4 or IPv6 address: no name that DNS could
// rebind.
bool IsNumericAddress(std::string text) {
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // Sixteen bytes hold an IPv6 address, the larger of the two results.
  unsigned char buf[16];
  return ::inet_pton(AF_INET, text.c_str(), buf) == 1 || ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

}  // namespace

RequestGuard::RequestGuard(const std::string& host, int port) : port_(port) {
  for (const char* loopback : {"127.0.0.1", "localhost", "::1"}) hosts_.push_back(HostPort(loopback, port));
  anyAddress_ = host == "0.0.0.0" || host == "::";
  if (!anyAddress_) hosts_.push_back(HostPort(host, port));
  // The address that stands for every interface is none to open in a browser, so loopback is shown
  // instead.
  address_ = "http://" + HostPort(anyAddress_ ? "127.0.0.1" : host, port) + "/";
}

bool RequestGuard::AllowedHost(const std::string& hostHeader) const {
  const std::string host = Lower(hostHeader);
  if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end()) return true;
  if (!anyAddress_) return false;
  std::string suffix = port_ == 80 ? "" : std::to_string(port_);
  if (!suffix.empty()) suffix.insert(suffix.begin(), ':');
  // With port 8642 the header must end in ":8642" and have something before it. For port 80 the
  // suffix is empty, and a bracketed address followed by a port is turned away.
  if (host.size() <= suffix.size() || host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0 ||
      (suffix.empty() && host.find("]:") != std::string::npos))
    return false;
  return IsNumericAddress(host.substr(0, host.size() - suffix.size()));
}

std::string RequestGuard::Refusal(const std::string& hostHeader, const std::string& origin) const {
  if (!AllowedHost(hostHeader))
    return "the request's Host header (" + hostHeader + ") is not this server's address " + Address();
  if (origin.empty()) return "";
  const std::string scheme = "http://";
  const std::string lower = Lower(origin);
  // An Origin of "null" or of https lacks this prefix and is refused too.
  if (lower.rfind(scheme, 0) != 0 || !AllowedHost(lower.substr(scheme.size())))
    return "the request comes from a page of another site (Origin " + origin + ")";
  return "";
}

std::string RequestGuard::Address() const { return address_; }
