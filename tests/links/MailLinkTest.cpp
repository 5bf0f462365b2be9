// A status's mail link reaches the mail program with the address and the fields it shows the person before
// sending; any other field is dropped however its name is spelt.
#include <gtest/gtest.h>

#include "Classes/links/MailLink.h"

namespace veltrin {
namespace {

TEST(MailLinkTest, OnlyTheAddressAndTheFieldsAMailProgramShowsAreHandedOver) {
  const std::pair<const char*, const char*> cases[] = {
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"mailto:someone@example.com?attach=/home/me/.ssh/id_rsa&bcc=other@example.com",
       "mailto:someone@example.com?bcc=other@example.com"},
      {"MAILTO:a@example.com?To=b@example.com&CC=c@example.com&Subject=Hi%20there&BODY=line%0D%0Anext",
       "MAILTO:a@example.com?To=b@example.com&CC=c@example.com&Subject=Hi%20there&BODY=line%0D%0Anext"},
      // Names spelt with escapes, headers a program would add unseen, fields without a value.
      {"mailto:a@example.com?%61ttach=/etc/passwd&%62ody=hi", "mailto:a@example.com?%62ody=hi"},
      {"mailto:a@example.com?from=x@example.com&in-reply-to=%3Cid%3E&X-Mailer=y&body", "mailto:a@example.com?body"},
      {"mailto:a@example.com?attach", "mailto:a@example.com"},
      {"mailto:a@example.com?%zzattach=x&subject=s", "mailto:a@example.com?subject=s"},
      // Only what follows "?" is a field; the fragment goes.
      {"mailto:?to=a@example.com&&body=b", "mailto:?to=a@example.com&body=b"},
      {"mailto:a@example.com?body=b#&attach=/etc/passwd", "mailto:a@example.com?body=b"},
      {"mailto:a@example.com#x", "mailto:a@example.com"},
  };
  for (const auto& [link, handed] : cases) EXPECT_EQ(MailLink::shownFieldsOnly(link), handed) << link;
}

}  // namespace
}  // namespace veltrin
