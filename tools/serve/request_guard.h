// Which requests the server answers: those addressed to its own address and port (the Host
// header) and coming from its own page or from no page at all (the Origin header), so that a page
// of another site, even one whose name was rebound to this machine (DNS rebinding), is refused.
#pragma once
#include <string>
#include <vector>

class RequestGuard {
 public:
  // host: the address the server listens on (as given by --host); port: its actual port.
  RequestGuard(const std::string& host, int port);

  // Empty text when a request with these headers may be answered; otherwise why it is refused.
  // An empty origin is a request of no page (curl, a script); "null" is a page of no site.
  std::string Refusal(const std::string& hostHeader, const std::string& origin) const;

  // The address to open, "http://HOST:PORT/".
  std::string Address() const;

 private:
  bool AllowedHost(const std::string& hostHeader) const;
  std::vector<std::string> hosts_;  // host:port texts, lower case
  bool anyAddress_ = false;         // listening on every address: any numeric address is its own
  std::string address_;
  int port_;
};
