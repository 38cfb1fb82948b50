export default {
  extends: ['stylelint-config-standard'],
  rules: {
    // Media ranges written as (width <= 480px) are unknown to browsers before
    // 2023, which old phones and TVs still run: a query they cannot read would
    // drop its layout.
    'media-feature-range-notation': 'prefix',
  },
};
