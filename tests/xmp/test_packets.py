"""The packet model, through keywords and descriptions."""

from xml.etree import ElementTree as ET

import pytest

from packets import MALFORMED, NAMESPACES, RATING, mwg, nested, outline, packet
from quillmere import xmp

HEADER = b'<?xpacket begin="\xef\xbb\xbf" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
TRAILER = b'<?xpacket end="w"?>'
SUBJECT = "<dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></dc:subject>"


def test_a_fresh_packet_byte_for_byte():
    written = xmp.apply_description(xmp.apply_keywords(None, ["", " ", " é ", None, "<"]), " Hi ")
    xml = (
        '<x:xmpmeta xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:x="adobe:ns:meta/">'
        '<rdf:RDF><rdf:Description rdf:about=""><dc:subject><rdf:Bag><rdf:li> é </rdf:li>'
        "<rdf:li>&lt;</rdf:li></rdf:Bag></dc:subject></rdf:Description>"
        '<rdf:Description rdf:about="">'
        '<dc:description><rdf:Alt><rdf:li xml:lang="x-default"> Hi </rdf:li></rdf:Alt>'
        "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>\n"
    )
    assert written == HEADER + xml.encode() + 8 * (63 * b" " + b"\n") + TRAILER
    assert (xmp.read_keywords(written), xmp.read_description(written)) == (["é", "<"], "Hi")


def test_the_empty_packet():
    assert (len(xmp.EMPTY_PACKET), outline(xmp.EMPTY_PACKET)) == (324, [["subject"]])


@pytest.mark.parametrize(("xml", "size"), [(64916, 65502), (64917, 64991), (65428, 65502)])
def test_the_padding_goes_before_a_packet_is_too_large(xml, size):
    assert len(xmp._serialize_packet(ET.fromstring(f"<a>{'x' * (xml - 7)}</a>"))) == size


def test_a_packet_too_large():
    with pytest.raises(ValueError, match=r"^XMP packet exceeds the JPEG APP1 segment size limit$"):
        xmp._serialize_packet(ET.fromstring(f"<a>{'x' * (65429 - 7)}</a>"))


def test_a_declaration_after_the_header_is_tolerated():
    declared = HEADER + b'<?xml version="1.0"?>' + packet(SUBJECT) + TRAILER
    assert xmp.read_keywords(declared) == ["old"]


@pytest.mark.parametrize("stored", [b"", MALFORMED, HEADER + TRAILER, packet(SUBJECT) + b"\0"])
def test_a_malformed_packet_is_refused_with_its_cause(stored):
    with pytest.raises(ValueError, match="not well-formed") as caught:
        xmp.apply_keywords(stored, ["new"])
    assert isinstance(caught.value.__cause__, ET.ParseError)
    assert str(caught.value) == f"existing XMP packet is not well-formed: {caught.value.__cause__}"


@pytest.mark.parametrize(
    ("before", "keywords", "after"),
    [
        (packet(SUBJECT + RATING, SUBJECT), ["new"], [["rating"], ["subject"]]),
        (packet(nested(SUBJECT, 'dc:subject="attribute"')), [], [["subject"]]),
        (packet("", SUBJECT, "", RATING), [], [[], ["rating"]]),
        (packet(RATING, ""), [], [["rating"], []]),
        (b"<other>lost</other>", ["new"], [["subject"]]),
        (packet("", SUBJECT), [" "], None),
        (None, [], None),
    ],
)
def test_an_editor_replaces_its_own_property_only(before, keywords, after):
    written = xmp.apply_keywords(before, keywords)
    assert (written and outline(written)) == after


EDITORS = {
    "subject": lambda stored: xmp.apply_keywords(stored, ["new"]),
    "description": lambda stored: xmp.apply_description(stored, "new"),
    "Regions": lambda stored: xmp.apply_regions(stored, [xmp.FaceRegion("Ann", 0, 0, 1, 1)], 9, 9),
}


def attributes_of_descriptions(stored):
    return [element.attrib for element in ET.fromstring(stored).find("rdf:RDF", NAMESPACES)]


@pytest.mark.parametrize("edit", EDITORS.values(), ids=EDITORS)
@pytest.mark.parametrize(
    ("attributes", "subject"),
    [
        (["", 'rdf:about=""', 'rdf:about="uuid:1"', 'rdf:about="uuid:2"'], "uuid:1"),
        (['about=""', 'about="uuid:1"', 'rdf:about="uuid:2"'], "uuid:1"),
        (['about="uuid:2" rdf:about="uuid:1"'], "uuid:1"),
        (['about="uuid:1" rdf:about=""'], "uuid:1"),
        (['rdf:about=""'], ""),
    ],
)
def test_a_new_description_takes_the_subject_of_the_others(edit, attributes, subject):
    deeper = "<other:part>" + nested("", 'rdf:about="uuid:deeper"') + "</other:part>"
    stored = packet(*(nested(deeper, spelling) for spelling in attributes))
    *others, new = attributes_of_descriptions(edit(stored))
    assert (others, new) == (attributes_of_descriptions(stored), {xmp._ABOUT: subject})


@pytest.mark.parametrize(
    ("name", "content", "attribute"),
    [("subject", SUBJECT, ""), ("description", "", 'dc:description="old"'), ("Regions", mwg(), "")],
)
def test_a_subject_goes_with_the_description_that_is_replaced(name, content, attribute):
    stored = packet(nested(content, f'rdf:about="uuid:1" {attribute}'), RATING)
    assert attributes_of_descriptions(EDITORS[name](stored)) == 2 * [{xmp._ABOUT: ""}]


@pytest.mark.parametrize("name", ["subject", "description"])
def test_writing_replaces_a_property_that_stands_as_an_attribute(name):
    old = f'rdf:about="" dc:{name}="old"'
    stored = packet(nested("", old), "", nested("", f'{old} dc:format="x"'), nested(RATING, old))
    assert outline(EDITORS[name](stored)) == [[], ["format"], ["rating"], [name]]
    assert outline(xmp.apply_description(xmp.apply_keywords(stored, []), "")) == outline(stored)


def test_what_the_readers_accept():
    keywords = (
        "<rdf:Seq><rdf:li> a <rdf:li>b</rdf:li></rdf:li><rdf:li/><rdf:li>a</rdf:li></rdf:Seq>"
    )
    stored = packet(
        f"<dc:subject>{keywords}</dc:subject><other:deeper>{nested(SUBJECT)}</other:deeper>",
        "<dc:description> <rdf:Alt><rdf:li> </rdf:li></rdf:Alt></dc:description>",
        "<dc:description> plain </dc:description>",
    )
    assert (xmp.read_keywords(stored), xmp.read_description(stored)) == (["a", "b", "a"], "plain")
    assert (xmp.read_keywords(b"<a/>"), xmp.read_description(b"<a/>")) == ([], None)


@pytest.mark.parametrize("character", ["\0", "\x0b", "\x1f", "\ufffe", "\uffff"])
def test_a_character_that_would_never_parse_again_is_refused(character):
    with pytest.raises(ValueError, match=rf"U\+{ord(character):04X}"):
        xmp.apply_description(None, f"a{character}b")


def test_carriage_returns_survive_an_edit_of_another_property():
    text = "one\r\ntwo\rthree\t\ufffd"
    assert (
        xmp.read_description(xmp.apply_keywords(xmp.apply_description(None, text), ["a"])) == text
    )


def test_a_very_deep_packet_is_read_and_fails_to_be_written_without_a_crash():
    depth = 100_000
    deep = packet(f"<dc:subject>{'<rdf:li>' * depth}x{'</rdf:li>' * depth}</dc:subject>")
    assert (xmp.read_keywords(deep), xmp.read_normalized_regions(deep)) == (["x"], [])
    with pytest.raises(RecursionError):
        xmp.apply_description(deep, "text")
