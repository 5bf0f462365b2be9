#pragma once
// What a link's address is, one rule wherever a link is opened (a row, a page, a profile's web address, the
// browser's own links, a URL handed to the program). The scheme is read in any letter case. http and https
// open in the browser, the link as written; a link without a scheme opens there with "http://" before it,
// and one that names its own scheme never gets a second. mailto goes to the desktop's mail program and ftp
// to its program for ftp (the browser loads neither). Any other scheme (file, javascript, data, tel, one
// made up) opens nothing. What is done with a link is LinkOpener's.
#include <string>
#include <string_view>

namespace veltrin {

class LinkAddress {
 public:
  enum class Opens { Browser, Mail, Ftp, Nothing };
  // Who wrote the link. A person or a status writes "www.example.com:8080/a" for a host and its port. The
  // web engine, handing over where a page sets out for, has read "a.b:1" as of the scheme "a.b", and so it
  // is read here: such an address opens nothing.
  enum class WrittenBy { Person, Engine };

  explicit LinkAddress(std::string_view link, WrittenBy writer = WrittenBy::Person);

  Opens opens() const { return opens_; }
  // The address the browser is given; for a link that does not open there, the link as written.
  const std::string& address() const { return address_; }
  // The scheme in lower case; empty when the link names none.
  const std::string& scheme() const { return scheme_; }

  // The scheme a link a person wrote names: an ASCII letter, then letters, digits, "+", "-" and "." before
  // its first ":", lower-cased. A host and port ("www.example.com:8080/a") names none, nor does anything
  // else; empty then.
  static std::string schemeOf(std::string_view link);

 private:
  Opens opens_ = Opens::Browser;
  std::string address_;
  std::string scheme_;
};

}  // namespace veltrin
