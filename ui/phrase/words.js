// Short, common words that are easy to type and remember; alphabetical, 180 of them.
export const PASSPHRASE_WORDS = Object.freeze(
  [
    'able acid acre add age aim air ant ape arm army art ask atom auto',
    'baby back bad bag bake ball band bank bar barn base bat bath bay beam bean bear beat bed bee',
    'beef bell belt bend best bid big bike bill bird bit blue boat body bold bolt bone book boot',
    'born boss both bow bowl box boy bran brave bread bring brown brush bug build burn bus bush',
    'busy buy',
    'cab cage cake calf calm camp can cap car card care cart case cash cast cat catch cave cell',
    'chair chalk charm cheap chest chief chin chip city claim clay clean clear click cliff cloak',
    'clock cloth cloud club coal coast coat coin cold come cook cool corn cost couch count court',
    'cow crab crew crop cross crown cry cup curl',
    'daisy damp dance dark dawn day deal deep deer desk dial dig dim dish dive dock dog doll door',
    'dot dove down draft drag draw dream dress drift drive drop drum dry duck dust',
    'eagle ear earth east easy edge egg eight elbow elf elm',
  ]
    .join(' ')
    .split(' '),
);
