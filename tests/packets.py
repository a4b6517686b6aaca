"""XMP packets as other programs write them."""

import io
from xml.etree import ElementTree as ET

from hypothesis import strategies as st

from quillmere import xmp
from synthetic import picture

NAMESPACES = {
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "mwg": "http://www.metadataworkinggroup.com/schemas/regions/",
    "dim": "http://ns.adobe.com/xap/1.0/sType/Dimensions#",
    "area": "http://ns.adobe.com/xmp/sType/Area#",
    "MP": "http://ns.microsoft.com/photo/1.2/",
    "MPRI": "http://ns.microsoft.com/photo/1.2/t/RegionInfo#",
    "MPReg": "http://ns.microsoft.com/photo/1.2/t/Region#",
    "tiff": "http://ns.adobe.com/tiff/1.0/",
    "exif": "http://ns.adobe.com/exif/1.0/",
    "aux": "http://ns.adobe.com/exif/1.0/aux/",
    "other": "urn:example:other",
}
DIMENSIONS = '<mwg:AppliedToDimensions dim:w="1000" dim:h="800"/>'
RATING = "<other:rating>5</other:rating>"
MALFORMED = b"<x:xmpmeta><unclosed>"


def packet(*descriptions):
    """Each argument is the content of a description, or a whole one."""
    declarations = " ".join(f'xmlns:{prefix}="{name}"' for prefix, name in NAMESPACES.items())
    body = "".join(
        text
        if text.startswith("<rdf:")
        else f'<rdf:Description rdf:about="">{text}</rdf:Description>'
        for text in descriptions
    )
    rdf = f"<rdf:RDF {declarations}>{body}</rdf:RDF>"
    return f'<x:xmpmeta xmlns:x="adobe:ns:meta/">{rdf}</x:xmpmeta>'.encode()


def nested(content, attributes=""):
    return f"<rdf:Description {attributes}>{content}</rdf:Description>"


def area(box=(0.5, 0.5, 0.2, 0.25)):
    return '<mwg:Area area:x="{}" area:y="{}" area:w="{}" area:h="{}"/>'.format(*box)


def mwg_entry(name, box=(0.5, 0.5, 0.2, 0.25), extra=""):
    return f"<rdf:li><mwg:Name>{name}</mwg:Name>{area(box)}{extra}</rdf:li>"


def nested_mwg_entry(name):
    return "<rdf:li>" + nested(area(), f'mwg:Name="{name}"') + "</rdf:li>"


def mwg(*entries, dimensions=DIMENSIONS, container="Bag"):
    listed = f"<rdf:{container}>{''.join(entries)}</rdf:{container}>"
    return f"<mwg:Regions>{dimensions}<mwg:RegionList>{listed}</mwg:RegionList></mwg:Regions>"


def microsoft_entry(name, rectangle="0.1, 0.2, 0.3, 0.4", *, nest=False):
    fields = f'MPReg:PersonDisplayName="{name}" MPReg:Rectangle="{rectangle}"'
    return f"<rdf:li>{nested('', fields)}</rdf:li>" if nest else f"<rdf:li {fields}/>"


def microsoft(*entries):
    listed = f"<rdf:Bag>{''.join(entries)}</rdf:Bag>"
    return f"<MP:RegionInfo><MPRI:Regions>{listed}</MPRI:Regions></MP:RegionInfo>"


def outline(stored):
    """For each description, the local names of its properties."""
    descriptions = ET.fromstring(stored).find("rdf:RDF", NAMESPACES)
    names = ([*d.attrib, *(child.tag for child in d)] for d in descriptions)
    local = ([name.partition("}")[2] for name in properties] for properties in names)
    return [[name for name in properties if name != "about"] for properties in local]


def jpeg(stored=None):
    content = io.BytesIO()
    picture(0, (64, 48)).save(content, "JPEG")
    return xmp.set_jpeg_xmp(content.getvalue(), stored)


@st.composite
def damaged(draw, sound, reach):
    content = bytearray(sound)
    junk = st.binary(max_size=4) | st.sampled_from([b"\xff", b"\xff\xda", b"<", b"e999", b"&#0;"])
    for at in draw(st.lists(st.integers(0, reach), max_size=3)):
        content[at : at + draw(st.integers(0, 4))] = draw(junk)
    return bytes(content[: draw(st.none() | st.integers(0, len(content)))])
